/*
 * Holds the table of value families a simulated monitor can store: for each name its kind, scope,
 * length, range, index bounds, defaults and the feature it is tied to. A small chained builder
 * fills one ValueFamily per table row, and build() strips the builders off and returns the bare
 * families in table order. all() builds the table once, on first use, and hands out the same
 * vector from then on; find() looks a name up in a hash index whose pointers lead into that
 * vector. The table is const once built, so those references and pointers stay valid until static
 * destruction.
 */
#include "sim/ValueCatalog.h"

#include <initializer_list>
#include <unordered_map>

namespace twqz::sim {

namespace {

// Fluent builder so each family is one line of the table.
struct F {
    // The family being assembled. Each chained call writes straight into it and returns *this.
    // Where two calls write the same field, such as count() and var(), the later one in the row
    // wins.
    ValueFamily f;
    F(const char* name, ValueKind kind)
    {
        // Whatever a row does not mention keeps the initial value that ValueFamily gives it; only
        // the settings in this constructor depend on the kind.
        f.name = name;
        f.kind = kind;
        // Integers start with a range that holds both signed and unsigned 32-bit values, because
        // the table uses both ends: SelfCalTargetV5.HLGSystemGamma defaults to -2147483648 and
        // CalibrationExecutionTime to 4294967295. A double holds both exactly, so no rounding
        // shifts the limits. Rows that need tighter limits call range() afterwards.
        if (kind == ValueKind::Int) {
            f.min = -2147483648.0;
            f.max = 4294967295.0;
        }
        // Byte families carry no numeric defaults; fill() and prefix() describe their content
        // instead. A def() later in the row would put numbers back.
        if (kind == ValueKind::Bytes)
            f.defaults.clear();
    }
    // Scope is a single field, so mode() and slot() exclude each other. A row with neither keeps
    // ValueFamily's own initial scope.
    F& mode()
    {
        f.scope = ValueScope::Mode;
        return *this;
    }
    // Used for the self-calibration records and for the fields of the V5 objects. A dotted name
    // such as SelfCalTargetV5.White is one plain string and a family of its own; nothing here
    // groups rows by the part before the dot.
    F& slot()
    {
        f.scope = ValueScope::Slot;
        return *this;
    }
    // Fixed number of elements: 3 numbers for Gain, 716 bytes for SelfCalibrationResultV4.
    // maxCount is left as it was.
    F& count(std::size_t n)
    {
        f.count = n;
        return *this;
    }
    // Variable length: count goes to 0 and maxCount carries the upper limit, so ModeName ends up
    // with 0 and 32. A count() after this in the same row would put a fixed length back.
    F& var(std::size_t maxCount)
    {
        f.count = 0;
        f.maxCount = maxCount;
        return *this;
    }
    // Replaces both limits together. They are not compared with def(), so the two must be kept in
    // step by hand: Flavor allows 1 to 2 and therefore names 1 as its default, since 0 would lie
    // outside.
    F& range(double lo, double hi)
    {
        f.min = lo;
        f.max = hi;
        return *this;
    }
    // Stores the list as given, without padding it to count. Gain has three values but names the
    // single default 1023, while FirmwareVersion spells out all three.
    F& def(std::initializer_list<double> v)
    {
        f.defaults = v;
        return *this;
    }
    // Index bounds for families with several entries under one name. Bounds that belong together
    // must be changed together: Mode ranges from 0 to 15 and ModeName is indexed 0 to 15, and
    // PresetMode and PresetModeName both use 0 to 63. The lower bound need not be 0, as LUT with 1
    // to 7 shows.
    F& idx(long lo, long hi)
    {
        f.indexMin = lo;
        f.indexMax = hi;
        return *this;
    }
    // Names a key for the index bound instead of relying on a number in the table, as CalData does
    // with calRecords. indexMin is not touched; an idx() later in the row would overwrite the 1
    // but leave the key in place.
    F& idxKey(const char* key)
    {
        f.indexKey = key;
        f.indexMax = 1;
        return *this;
    }
    // Length given by a key times a factor, for sizes that the table cannot state itself. The
    // factor covers several numbers per step: with a key value of 1024, the factor 3 of LUT10bit
    // comes to 3072 values.
    F& sized(const char* key, std::size_t factor = 1)
    {
        f.countKey = key;
        f.countFactor = factor;
        return *this;
    }
    // Ties the family to one feature name, or to two for rows such as SelfIndex, which lists
    // SelfCalibration and SelfCorrection. Both fields are written each time, so a second call with
    // one argument would drop an earlier second name.
    F& feat(const char* feature, const char* also = "")
    {
        f.feature = feature;
        f.alsoFeature = also;
        return *this;
    }
    // Families with the same number form one group: Flavor, Gain and LUT are in 1, 3DLUTEnable and
    // 3DLUTDirect in 3. A new row that belongs with existing ones has to repeat their number.
    F& reset(int group)
    {
        f.resetGroup = group;
        return *this;
    }
    // Selects a default by pattern, for data too long to list or with a length that comes from
    // sized(). For a Ramp, channels has to agree with the factor given to sized(): LUT10bit uses 3
    // for both. Grid3D leaves channels at 1 although its factor is 3.
    F& shape(DefaultShape s, int channels = 1)
    {
        f.shape = s;
        f.channels = channels;
        return *this;
    }
    // Byte value for the initial content of a Bytes family. SelfCalibrationResultTime, with a
    // count of 6, asks for 0xFF this way.
    F& fill(std::uint8_t b)
    {
        f.fill = b;
        return *this;
    }
    // Leading bytes of the initial content. SignalInfoFrame names 12 of its 24 bytes, which leaves
    // 12 for the fill byte. Keep the list no longer than the family's count.
    F& prefix(std::initializer_list<std::uint8_t> b)
    {
        f.prefix = b;
        return *this;
    }
};

// One-letter names for the three kinds keep a table row on one line; the unnamed namespace stops
// them from clashing with other sources.
constexpr ValueKind I = ValueKind::Int;
constexpr ValueKind R = ValueKind::Real;
constexpr ValueKind B = ValueKind::Bytes;

// Writes out the table, then unpacks it. Row order does not matter to find(), but names must be
// unique: of two equal names it knows only the first. Names are also the keys other code asks for,
// as World does with ColorPatchShown, so renaming a row breaks those callers.
std::vector<ValueFamily> build()
{
    // The rows are F objects because each chained call returns F&. Elements of a braced list are
    // const, so they are copied into this vector; as all() calls build() once, that cost is paid
    // once. Rows that share a size key depend on each other's layout and should be changed with
    // that in mind.
    std::vector<F> t = {
        // Identity and fixed facts. Models give their own defaults in the world file.
        F("PanelRevision", I).range(0, 65535),
        F("FirmwareVersion", I).count(3).def({10004, 10003, 0}).feat("FirmwareVersion"),
        F("NativeResolution", I).count(2).def({1920, 1200}),
        F("SensorMeasurementPosition", I).count(2).feat("Sensor"),
        F("SensorMeasurementRect", I).count(4).range(0, 65535).feat("SensorMeasurementRect"),
        F("SupportedFeature", B).count(32).idx(0, 63),
        F("Temperature", R).idx(0, 0xFE00).def({35.0}).feat("Temperature"),
        F("DimmerOut", I).range(0, 65535).feat("DimmerOut"),
        F("UsageTime", I).count(2).def({1000, 0}),
        F("UsageTimeEachBrightness", I).count(10).feat("UsageTimeEachBrightness"),
        F("BackLightLightingTime", I).def({1000}).feat("BackLightLightingTime"),
        F("KeyPushCount", I).idx(0, 3).feat("KeyPushCount"),
        F("PowerSaveTime", I).feat("PowerSaveTime"),
        F("Power", I).range(0, 1).def({1}),

        // Colour modes and preset modes.
        F("Mode", I).range(0, 15).feat("Mode"),
        F("ModeName", B).var(32).idx(0, 15).feat("Mode"),
        F("Flavor", I).mode().range(1, 2).def({1}).feat("Flavor").reset(1),
        F("PresetFlavor", I).idx(0, 63).range(1, 2).def({1}).feat("Flavor"),
        F("PresetMode", I).range(0, 63).def({7}).feat("PresetMode"),
        F("PresetModeName", B).var(32).idx(0, 63).feat("PresetMode"),
        F("PMInformation", B).count(12).idx(0, 63).prefix({0, 1}).feat("PresetMode"),
        F("ModeSkip", B).var(64).idx(0, 15),
        F("CurrentCalibrationPM", I).range(28, 30).def({28}).feat("PresetMode"),

        // Brightness, contrast and luminance.
        F("BrightnessForStep", I).mode().range(0, 100).def({100}).feat("Brightness").reset(1),
        F("ContrastForStep", I).mode().range(0, 100).def({100}).feat("Contrast").reset(1),
        F("Candela", R).mode().range(0, 10000).def({120}).feat("Candela").reset(1),
        F("MaxCandela", R).range(0, 10000).def({400}).feat("MaxCandela"),
        F("FactoryMaxCandela", R).range(0, 10000).def({400}).feat("MaxCandela"),
        F("CandelaOSDRangeHDR", R).var(32).feat("CandelaOSDRangeHDR"),
        F("BrightRegulator", I).range(0, 1).feat("BrightRegulator"),
        F("LuminanceWarning", I).feat("LuminanceWarning"),

        // Gains, colour matrices, LUTs, 3D LUT and media emulation.
        F("Gain", I).mode().count(3).range(0, 1023).def({1023}).feat("Gain").reset(1),
        F("ColorMatrix", R)
            .mode()
            .count(9)
            .range(-16, 16)
            .shape(DefaultShape::Identity)
            .idxKey("matrices")
            .feat("ColorMatrix")
            .reset(1),
        F("LUT", R).mode().range(0, 32768).sized("lut8").shape(DefaultShape::Ramp).idx(1, 7).feat("LUT").reset(1),
        F("LUT10bit", R)
            .mode()
            .range(0, 32768)
            .sized("lut10", 3)
            .shape(DefaultShape::Ramp, 3)
            .feat("LUT10bit")
            .reset(1),
        F("FrontLUT", R)
            .mode()
            .range(0, 32768)
            .sized("frontLUT", 3)
            .shape(DefaultShape::Ramp, 3)
            .feat("FrontLUT")
            .reset(1),
        F("FrontLUTPrecision", I).def({16}).feat("FrontLUT"),
        F("3DLUTEnable", I).mode().range(0, 1).feat("3DLUT").reset(3),
        F("3DLUTGridLevels", I).range(0, 65535).sized("grid").shape(DefaultShape::Levels).feat("3DLUT"),
        F("3DLUTDirect", I).mode().range(0, 65535).sized("grid3", 3).shape(DefaultShape::Grid3D).feat("3DLUT").reset(3),
        F("MediaEmuSelection", I).mode().count(2).def({-1}).feat("MediaEmu").reset(4),
        F("MediaEmuEnable", I).mode().count(2).range(0, 1).feat("MediaEmu").reset(4),
        F("MediaEmuTable", B).var(1 << 20).idx(0, 15).feat("MediaEmu").reset(5),
        F("XYZFormat", I).mode().feat("XYZFormat"),

        // Hue, saturation, lightness and black level.
        F("6ColorsHue", I).mode().idx(0, 6).range(-50, 50).feat("6ColorsHue").reset(1),
        F("6ColorsSaturation", I).mode().idx(0, 6).range(-50, 50).feat("6ColorsSaturation").reset(1),
        F("Hue2", I).mode().count(6).range(-50, 50).feat("6ColorsHue").reset(1),
        F("Saturation2", I).mode().count(6).range(-50, 50).feat("6ColorsSaturation").reset(1),
        F("Lightness", I).mode().count(6).range(-50, 50).feat("6ColorsLightness").reset(1),
        F("BlackLevel", I).mode().idx(0, 3).range(0, 100).def({50}).feat("BlackLevel").reset(1),

        // Preset-mode parameters.
        F("ColorTemperatureIndex", I).mode().def({6500}).feat("ColorTemperatureIndex"),
        F("GammaIndex", I).mode().def({253}).feat("GammaIndex"),
        F("Gamma", R).mode().range(0, 10).def({2.2}).feat("GammaIndex"),
        F("GamutIndex", I).mode().range(0, 9).def({1}).feat("GamutIndex"),
        F("Clipping", I).mode().range(0, 1).feat("Clipping"),
        F("HLGSystemGammaEnable", I).mode().range(0, 1).feat("HLGSystemGamma"),
        F("HLGSystemGamma", I).mode().def({-1}).feat("HLGSystemGamma"),
        F("HLGSystemGammaClipping", I).mode().range(0, 1).feat("HLGSystemGammaClipping"),
        F("GammaAdjustmentState", I),

        // Chromaticities: x, y of red, green, blue and white.
        F("SystemChromaticity", R).count(8).range(0, 1).feat("SystemChromaticity"),

        // Panel functions, controls and locks.
        F("ColorDisable", I).range(0, 1).feat("ColorDisable"),
        F("DisableColor", I),
        F("BlackInsertion", I).feat("BlackInsertion"),
        F("BackLightState", I).range(0, 1).def({1}),
        F("FlatfieldTCStatus", I).range(0, 255).def({1}).feat("FlatfieldTCStatus"),
        F("GammaTCStatus", I).def({1}),
        F("FlatfieldBrightImproveSetting", I).def({1}).feat("FlatfieldBrightImproveSetting"),
        F("FlatfieldPriority", I).range(1, 2).def({1}).feat("FlatfieldPriority"),
        F("GlimmerSense", I).range(0, 1).feat("GlimmerSense"),
        F("KeyLockState", I).def({0}),
        F("TimeoutKeyLock", I).range(0, 65535).feat("TimeoutKeyLock"),
        F("IndicatorOSD", I),
        F("AutoAdjust", I),
        F("AutoAdjustEnd", R), // world clock (ms) at which a running auto adjustment ends
        F("InputSignalMode", I).def({2}),

        // Inputs and signals.
        F("InputPorts", I).var(16).def({1}),
        F("InputPort", I).def({1}),
        F("InputPortCount", I).def({1}),
        F("TargetSelectionInputPort", I).def({1}).feat("TargetSelection"),
        F("SignalResolution", I).count(2).idx(0, 15).def({1920, 1200}),
        F("SignalInformation", B).count(24).idx(0, 15),
        F("SignalInfoFrame", B).count(24).prefix({0, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0}).feat("SignalInfoFrame"),
        F("RangeExtension", I).def({1}).feat("RangeExtension"),
        F("RangeExtensionSetting", I).def({1}).feat("RangeExtensionSetting"),

        // The monitor's own patch: shown flag, then R, G, B, then x, y, width, height.
        F("ColorPatchShown", I).range(0, 1).feat("ColorPatch"),
        F("ColorPatchColor", R).count(3).range(0, 1).feat("ColorPatch"),
        F("ColorPatchRect", I).count(4).range(0, 65535).feat("ColorPatch"),
        F("ColorPatchBitDepth", I).def({10}).feat("ColorPatch"),

        // File store: CAL-data records (erased bytes 0xFF) and the VGD block.
        F("CalData", B).sized("calRecordSize").fill(0xFF).idxKey("calRecords").feat("CalData"),
        F("VGD", B).var(65536).feat("CalData"),

        // Self-calibration, monitor-wide.
        F("SelfCalibrationSchedule", B).count(16).feat("SelfCalibrationSchedule"),
        F("SelfCalibrationScheduleV2", B).count(28).feat("SelfCalibrationScheduleV2"),
        F("SelfCalibrationScheduleLastRun", R).feat("SelfCalibration", "SelfCorrection"),
        F("SelfCalibrationState", I).range(0, 1).feat("SelfCalibration", "SelfCorrection"),
        F("SelfCalibrationRunEnd", R).feat("SelfCalibration", "SelfCorrection"),
        F("SelfCalibrationLock", I).range(0, 255).feat("SelfCalibration", "SelfCorrection"),
        F("SelfCalibrationClockOffset", R).feat("SelfCalibration", "SelfCorrection"),
        F("SelfCalibrationControlColorMode", I).def({0x8000}).feat("SelfCalibration"),
        F("SelfCalibrationTargetColorMode", I).def({1}).feat("SelfCalibration", "SelfCorrection"),
        F("SelfCalibrationTarget", B).count(572).feat("SelfCalibrationLegacy"),
        F("SelfCalibrationResult", B).count(568).prefix({0xFF, 0xFF}).feat("SelfCalibrationLegacy"),
        F("SelfIndex", I).count(2).def({-1, 0}).feat("SelfCalibration", "SelfCorrection"),
        F("SelfTargetIndex", I).def({-1}).feat("SelfCalibration", "SelfCorrection"),
        F("SelfTargetEnable", I).range(0, 65535).def({1}).feat("SelfTargetEnable"),
        F("EnableSelfCalibrationMode", B).count(16).feat("SelfCalibration", "SelfCorrection"),
        F("SelfTargetPairing", I).var(64).feat("SelfCalibration", "SelfCorrection"),
        F("CalibrationAlertTime", I).feat("CalibrationAlertTime"),
        F("SelfCalibrationAgingTime", I).feat("SelfCalibration"),
        F("SelfCalibrationElapsedTime", I).feat("SelfCalibration"),
        F("AmbientLight", R).count(6).feat("SelfCalibration"),
        F("StandardModeSelfCorrectionTargetFactory", B).count(28).feat("StandardModeSelfCorrectionTargetFactory"),
        F("CalibrationExecutionTimeForG5", I).idx(0, 63).def({4294967295.0}).feat("SelfCalibration"),

        // Self-calibration, per slot: the index's record layouts.
        F("SelfCalibrationTargetV3", B).slot().count(588).feat("SelfCalibration"),
        F("SelfCalibrationResultV4", B).slot().count(716).prefix({0xFF, 0xFF}).feat("SelfCalibration"),
        F("SelfCalibrationResultSetting", B).slot().count(152).feat("SelfCalibration", "SelfCorrection"),
        F("SelfCalibrationResultTime", B).slot().count(6).fill(0xFF).feat("SelfCalibration"),
        F("CalibrationExecutionTime", I).slot().def({4294967295.0}).feat("SelfCalibration", "SelfCorrection"),
        F("SelfCorrectionTarget", B).slot().count(28).feat("SelfCorrection"),
        F("SelfCorrectionResult", B).slot().count(28).prefix({0xFF, 0xFF}).feat("SelfCorrection"),

        // Fifth-generation objects as stored in a slot, one family per accessor field.
        F("SelfCalTargetV5.IDInt16", I).slot().range(0, 65535).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.Luminance", R).slot().range(0, 65535).def({120}).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.BlackLuminance", R).slot().range(0, 65535).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.White", R).slot().count(5).def({0, 0, 0, 0.3127, 0.3290}).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.Red", R).slot().count(5).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.Green", R).slot().count(5).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.Blue", R).slot().count(5).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.ColorTemperature", I).slot().def({0x1000FFFD}).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.ColorGamut", I).slot().def({1}).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.GamutClipping", I).slot().range(0, 1).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.GammaIndex", I).slot().def({0}).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.GammaValue", R).slot().range(0, 10).def({2.2}).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.LUTValue", R).slot().var(1024).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.HLGSystemGamma", I).slot().def({-2147483648.0}).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.HLGClipping", I).slot().range(0, 1).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.CalPriority", I).slot().range(0, 2).feat("SelfCalibrationV5"),
        F("SelfCalTargetV5.GammaType", I).slot().feat("SelfCalibrationV5"),
        F("SelfCalResultV5.Error", I).slot().def({-1}).feat("SelfCalibrationV5"),
        F("SelfCalResultV5.TargetGammaIndex", I).slot().def({255}).feat("SelfCalibrationV5"),
        F("SelfCalResultV5.White", R).slot().count(5).feat("SelfCalibrationV5"),
        F("SelfCalResultV5.Red", R).slot().count(5).feat("SelfCalibrationV5"),
        F("SelfCalResultV5.Green", R).slot().count(5).feat("SelfCalibrationV5"),
        F("SelfCalResultV5.Blue", R).slot().count(5).feat("SelfCalibrationV5"),
        F("SelfCalResultV5.Black", R).slot().count(5).feat("SelfCalibrationV5"),
        F("SelfCalResultSettingV5.Brightness", I).slot().feat("SelfCalibrationV5"),
        F("SelfCalResultSettingV5.Contrast", I).slot().feat("SelfCalibrationV5"),
        F("SelfCalResultSettingV5.GainMatrix", R)
            .slot()
            .count(9)
            .shape(DefaultShape::Identity)
            .feat("SelfCalibrationV5"),
        F("SelfCalResultSettingV5.EmulationMatrix", R)
            .slot()
            .count(9)
            .shape(DefaultShape::Identity)
            .feat("SelfCalibrationV5"),
        F("SelfCalResultSettingV5.HLGSystemGamma", I).slot().def({-1}).feat("SelfCalibrationV5"),
        F("SelfCalResultSettingV5.HLGClipping", I).slot().range(0, 1).feat("SelfCalibrationV5"),
        F("SelfCalResultSettingV5.LUT", R).slot().var(3 * 1024).feat("SelfCalibrationV5"),
        F("SelfCalResultSettingV5.GammaValue", R).slot().feat("SelfCalibrationV5"),
        F("SelfCalResultSettingV5.GammaIndex", I).slot().feat("SelfCalibrationV5"),

        // The built-in sensor's own store, per data set (set 3 holds the user data).
        F("SensorDataIndex", I).count(2).def({3, 0}).feat("Sensor"),
        F("SensorReferenceWhite", R).count(2).idx(0, 7).feat("Sensor"),
        F("SensorUserProofCal", B).count(192).idx(0, 7).feat("Sensor"),
        F("SensorUserProofMeas", B).count(240).idx(0, 7).feat("Sensor"),
        F("SensorCorrectionData", B).count(432).idx(0, 7).feat("Sensor"),
        F("SensorCorrectionLevels", R).count(9).idx(0, 7).feat("Sensor"),
        F("SensorGreyData", B).count(432).idx(0, 7).feat("Sensor"),
        F("SensorGamma", R).idx(0, 7).def({2.2}).feat("Sensor"),
        F("SensorMakerCalib", B).count(192).feat("Sensor"),
        F("SensorCriterion", B).count(40).feat("Sensor"),
        // Correction the built-in sensor applies to its readings (set by a correlation).
        F("SensorCorrectionMatrix", R).count(9).shape(DefaultShape::Identity).feat("Sensor"),
    };
    std::vector<ValueFamily> out;
    out.reserve(t.size());
    // t is local and not used again, so the names and lists are moved out of the builders, not
    // copied. The loop variable must be a non-const reference for the move to take effect.
    for (auto& f : t)
        out.push_back(std::move(f.f));
    return out;
}

} // namespace

// The whole table in row order, for callers that walk every family. It returns a reference, so
// binding it to a plain value would copy the table.
const std::vector<ValueFamily>& ValueCatalog::all()
{
    // The language runs this initialiser once even when several threads arrive together, and
    // building on first use keeps the table independent of the order in which other static objects
    // are constructed.
    static const std::vector<ValueFamily> table = build();
    return table;
}

// Exact, case-sensitive lookup. An unknown name gives nullptr, not an exception, so a caller with
// a name from outside must test the result. The pointer belongs to the table and must not be
// deleted.
const ValueFamily* ValueCatalog::find(const std::string& name)
{
    // The index is also built once, on the first lookup. Calling all() from inside the lambda
    // creates the table first if need be, so find() may be the first call made.
    static const std::unordered_map<std::string, const ValueFamily*> byName = [] {
        std::unordered_map<std::string, const ValueFamily*> m;
        // The loop has to bind by reference: the stored address must be that of the element in the
        // static vector, not of a loop copy that ends with each step. emplace() leaves an existing
        // key alone.
        for (const auto& f : all())
            m.emplace(f.name, &f);
        return m;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

} // namespace twqz::sim
