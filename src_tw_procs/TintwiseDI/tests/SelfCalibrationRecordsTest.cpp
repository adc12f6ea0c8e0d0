/*
 * Checks how self-calibration schedules, targets and results are read from and written to byte
 * images, and which library calls and objects this leads to. A target test writes an image with
 * the fixture's writers, reads it into a record for a simulated monitor, then inspects either the
 * plain V3 fields or the V5 library objects behind the handles. Result tests go the other way and
 * compare the written bytes. Expected colours are worked out here through the correction library.
 * V5 records own library objects, so a test has to release them before its fixture is destroyed,
 * and journal counts are compared as differences because the journal keeps adding up within a
 * world.
 */
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "TintwiseDI/SelfCalibrationResult.h"
#include "TintwiseDI/SelfCalibrationSchedule.h"
#include "TintwiseDI/SelfCalibrationTarget.h"
#include "TintwiseDI/SelfCorrectionTarget.h"
#include "TintwiseDI/SelfResult.h"
#include "TintwiseDI/SelfTarget.h"
#include "TintwiseDI/tests/RecordsWorld.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "meterfix/MeterFix.h"
#include "twbase/dxerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// Written directly behind an image, so a reader that takes too much or too little shows up as a
// wrong remainder or a wrong value.
constexpr int32_t kSentinel = 0x5EED;

class SelfCalibrationRecordsTest : public RecordsWorld {
protected:
    // Reads one target for the monitor from its image followed by a sentinel, which must be all that is left.
    SelfCalibrationTarget readTarget(const char* serial, const char* product, const TargetWire& t)
    {
        // The library's own answer for the monitor picks the image form, so the items written
        // match those the record expects for it. A wrong choice would leave the tail unread or eat
        // into the sentinel.
        const bool v5 = DxCtrlSupportedSelfCalibrationV5(serial, product) != 0;
        vora::FlexByteArray in = Wire().append(t.wire(v5)).i(kSentinel).reader();
        SelfCalibrationTarget target(serial, product);
        target.readFromBytes(in);
        // Four bytes are the one sentinel integer. Checking its value as well catches a reader
        // that lands on the right length by chance.
        EXPECT_EQ(in.bytesAvailable(), 4u);
        EXPECT_EQ(in.readInt(), kSentinel);
        // For a V5 monitor the returned record holds two live library objects, and the calling
        // test must call Release on it.
        return target;
    }

    // Takes the library getter as an argument, so one helper serves white and the three primaries.
    // A failing getter is reported but does not stop the test; the colour starts as zeros.
    static colour v5Colour(int32_t (*get)(DxCtrlSelfCalTargetV5, colour*), DxCtrlSelfCalTargetV5 t)
    {
        colour c{};
        EXPECT_EQ(get(t, &c), 0);
        return c;
    }
    // Value and Handle are deduced from the getter's signature, so the same helper reads integers,
    // doubles and flags from targets and from result settings. The value starts at zero in case
    // the getter fails.
    template <class Value, class Handle>
    static Value v5Get(int32_t (*get)(Handle, Value*), Handle h)
    {
        Value v{};
        EXPECT_EQ(get(h, &v), 0);
        return v;
    }
};

// Compares both the XYZ and the xy parts. An expectation made by yxy has X and Z at zero, so this
// also proves that an uncorrected colour was not converted on the way.
void expectColour(const colour& actual, const colour& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.X, expected.X, 1e-9);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-9);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-9);
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

// X and Z stay zero here; they are filled when the colour goes through correctedBy.
colour yxy(double Y, double x, double y)
{
    colour c{};
    c.Y = Y;
    c.x = x;
    c.y = y;
    return c;
}

// What correcting a (Y, x, y) colour with the corrector gives.
colour correctedBy(void* corrector, colour c)
{
    // The corrector is given XYZ, so the conversion has to come first. Converting the output back
    // at the end fills its Y, x and y from the corrected XYZ, which makes the two halves of the
    // colour agree. The argument is a copy, so the caller's colour is left alone.
    Colour_Yxy2XYZ_UsingOneStruct(&c);
    colour out = c;
    EXPECT_EQ(MDCorrectMeasuredValue(corrector, c, &out), 0);
    Colour_XYZ2Yxy_UsingOneStruct(&out);
    return out;
}

} // namespace

// Gives each schedule type a full set of distinct field values and checks that the image holds the
// type, the timing and then just the fields listed for that type, in that order. Reading the image
// back must fill those fields and leave the others at zero. The codes 0, 17 and 99 carry nothing
// after the timing.
TEST_F(SelfCalibrationRecordsTest, ScheduleCarriesTheFieldsOfItsType)
{
    // Pointers to members let the table name the fields themselves, so one loop can set, write and
    // compare them for each type.
    struct Case {
        int32_t type;
        std::vector<int32_t SelfCalibrationSchedule::*> fields;
    };
    using S = SelfCalibrationSchedule;
    const Case cases[] = {
        {0, {}},
        {1, {&S::intervalMonth, &S::thWeek, &S::weekday, &S::hour, &S::minute}},
        {2, {&S::intervalWeek, &S::weekday, &S::hour, &S::minute}},
        {3, {&S::intervalHour}},
        {31, {&S::intervalHour}},
        {32, {&S::hour, &S::minute}},
        {33, {&S::weekday, &S::hour, &S::minute}},
        {50, {&S::thWeek, &S::weekday, &S::hour, &S::minute}},
        {51, {&S::monthOfQuarter, &S::thWeek, &S::weekday, &S::hour, &S::minute}},
        {52, {&S::monthOfBiannual, &S::thWeek, &S::weekday, &S::hour, &S::minute}},
        {53, {&S::month, &S::thWeek, &S::weekday, &S::hour, &S::minute}},
        {17, {}},
        {99, {}},
    };
    // The twelve fields get the values 100 to 111 in this order, so a mix-up of two fields changes
    // the bytes. For type 3 the image is 3, 1, 102, since intervalHour stands third. Year and day
    // are in no case above, which makes them a check that they stay out of the image.
    const std::vector<int32_t S::*> all = {&S::intervalMonth, &S::intervalWeek,    &S::intervalHour,   &S::year,
                                           &S::month,         &S::monthOfBiannual, &S::monthOfQuarter, &S::day,
                                           &S::thWeek,        &S::weekday,         &S::hour,           &S::minute};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        S schedule;
        schedule.type = c.type;
        schedule.timing = 1;
        int32_t value = 100;
        for (auto field : all)
            schedule.*field = value++;
        Wire expected = Wire().i(c.type).i(1);
        for (auto field : c.fields)
            expected.i(schedule.*field);
        vora::FlexByteArray out;
        schedule.writeToBytes(&out);
        EXPECT_EQ(bytesOf(out), expected.bytes());

        // The same expected image is now the input, so reading is tested independently of what
        // writeToBytes produced.
        vora::FlexByteArray in = expected.reader();
        S read;
        read.readFromBytes(in);
        EXPECT_EQ(in.bytesAvailable(), 0u);
        EXPECT_EQ(read.type, c.type);
        EXPECT_EQ(read.timing, 1);
        for (auto field : all) {
            bool carried = false;
            for (auto f : c.fields)
                carried = carried || f == field;
            // A field outside the type's list must be zero after reading, although the schedule
            // that was written held a value of 100 or more in it.
            EXPECT_EQ(read.*field, carried ? schedule.*field : 0);
        }
    }
    vora::FlexByteArray fresh;
    S().writeToBytes(&fresh);
    EXPECT_EQ(bytesOf(fresh), Wire().i(0).i(0).bytes());
}

// For a kind that stands for no target list, the kind and the count are consumed and the rest is
// left alone. The image does hold one complete target, so the empty lists come from the kind and
// not from missing bytes.
TEST_F(SelfCalibrationRecordsTest, AKindWithoutTargetsReadsNone)
{
    const Wire oneTarget = TargetWire().wire(false);
    for (int32_t kind : {0, 6, -1, INT_MIN}) {
        SCOPED_TRACE(kind);
        vora::FlexByteArray in = Wire().i(kind).i(1).append(oneTarget).reader();
        SelfTarget target(kV3S, kV3P);
        target.readFromBytes(in);
        EXPECT_EQ(target.kind, kind);
        EXPECT_TRUE(target.calibrationTargets.empty());
        EXPECT_TRUE(target.correctionTargets.empty());
        // The remainder is exactly the target's size, which shows that the count was read and that
        // not one byte of the target was.
        EXPECT_EQ(in.bytesAvailable(), oneTarget.size());
    }
}

// Follows the default target item by item into the V3 record, where nothing is corrected because
// the correction item is 0. The V5 handles must stay null for this monitor.
TEST_F(SelfCalibrationRecordsTest, ATargetOfAMonitorWithoutV5FillsTheRecordsFromItems1To40)
{
    SelfCalibrationTarget target = readTarget(kV3S, kV3P, TargetWire());
    const DxCtrlSelfCalibrationTargetV3& v3 = target.v3Target;
    EXPECT_EQ(v3.active, 1);
    // The image holds 0x10007, and the low 16 bits of that are 7.
    EXPECT_EQ(v3.targetID, 7);
    EXPECT_NEAR(v3.luminance, 120.0, 1e-9);
    expectColour(v3.white, yxy(120.0, 0.3127, 0.329), "white");
    EXPECT_EQ(v3.white.X, 0.0); // uncorrected: only Y, x and y
    expectColour(v3.red, yxy(0, 0.64, 0.33), "red");
    expectColour(v3.green, yxy(0, 0.30, 0.60), "green");
    expectColour(v3.blue, yxy(0, 0.15, 0.06), "blue");
    EXPECT_EQ(v3.colorTemperature, 0);
    // The gamut code is 255 when the six primary coordinates are given and 1 when one of them is
    // zero.
    EXPECT_EQ(v3.gamut, 255);
    EXPECT_EQ(v3.gammaIndex, 255);
    EXPECT_EQ(v3.gamutClipping, 1);
    // The year item is 0x12024; like the id, it is cut to its low 16 bits, which gives 0x2024.
    EXPECT_EQ(target.resultTime.year, 0x2024);
    EXPECT_EQ(target.resultTime.month, 6);
    EXPECT_EQ(target.resultTime.day, 15);
    EXPECT_EQ(target.resultTime.hour, 10);
    EXPECT_EQ(target.resultTime.minute, 30);
    EXPECT_EQ(target.calibrationExecutionTime, 4321);
    EXPECT_TRUE(target.enabled);
    EXPECT_TRUE(target.resultValid);
    EXPECT_EQ(target.resultSetting.brightness, 40);
    EXPECT_EQ(target.resultSetting.contrast, 50);
    // The image carries three gains, and the record spreads them over the diagonal of a 3 by 3
    // matrix, at indexes 0, 4 and 8. The emulation matrix comes with its nine entries and is taken
    // over in order.
    const double gain[9] = {0.98, 0, 0, 0, 0.95, 0, 0, 0, 0.9};
    const TargetWire defaults;
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(target.resultSetting.gainMatrix[i], gain[i], 1e-9) << i;
        EXPECT_NEAR(target.resultSetting.emulationMatrix[i], defaults.emulation[i], 1e-9) << i;
    }
    EXPECT_EQ(target.v5Target, nullptr);
    EXPECT_EQ(target.v5ResultSetting, nullptr);

    // Codes other than 1 switch the flags off.
    TargetWire off;
    // A code of 2 is not zero, yet it has to read as off, so a plain truth test on the item would
    // fail here.
    off.active = 2;
    off.clipping = 0;
    SelfCalibrationTarget other = readTarget(kV3S, kV3P, off);
    EXPECT_EQ(other.v3Target.active, 0);
    EXPECT_EQ(other.v3Target.gamutClipping, 0);
}

// Reads the same target through the V5 path and asks the library objects for the values. It runs
// once with a valid result, whose setting is filled from the image, and once without, where item
// 41 is missing from the image and the setting must not be written to.
TEST_F(SelfCalibrationRecordsTest, AV5TargetIsBuiltIntoLibraryObjectsThatReadBackItsValues)
{
    for (bool resultValid : {true, false}) {
        SCOPED_TRACE(resultValid ? "result valid" : "result not valid");
        TargetWire t;
        t.resultValid = resultValid;
        // Taken anew in each pass, because the first pass does set the brightness and its call
        // stays in the journal.
        const int settersBefore = calls("DxCtrlSelfCalResultSettingV5SetBrightness");
        SelfCalibrationTarget target = readTarget(kV5S, kV5P, t);
        ASSERT_NE(target.v5Target, nullptr);
        ASSERT_NE(target.v5ResultSetting, nullptr);
        DxCtrlSelfCalTargetV5 v5 = target.v5Target;
        EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetIDInt16, v5), 7);
        EXPECT_NEAR(v5Get(DxCtrlSelfCalTargetV5GetLuminance, v5), 120.0, 1e-9);
        EXPECT_NEAR(v5Get(DxCtrlSelfCalTargetV5GetBlackLuminance, v5), 0.25, 1e-9);
        expectColour(v5Colour(DxCtrlSelfCalTargetV5GetWhite, v5), yxy(120.0, 0.3127, 0.329), "white");
        expectColour(v5Colour(DxCtrlSelfCalTargetV5GetRed, v5), yxy(0, 0.64, 0.33), "red");
        expectColour(v5Colour(DxCtrlSelfCalTargetV5GetGreen, v5), yxy(0, 0.30, 0.60), "green");
        expectColour(v5Colour(DxCtrlSelfCalTargetV5GetBlue, v5), yxy(0, 0.15, 0.06), "blue");
        EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetColorTemperature, v5), 0);
        EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetColorGamut, v5), 255);
        EXPECT_TRUE(v5Get(DxCtrlSelfCalTargetV5GetGamutClipping, v5));
        EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetCalPriority, v5), 2);
        EXPECT_NEAR(v5Get(DxCtrlSelfCalTargetV5GetGammaValue, v5), 2.2, 1e-9);
        // The target has its own HLG system gamma, apart from the result setting's. With a Numeric
        // gamma it keeps INT32_MIN, even when item 41 carries 3 for the setting.
        EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetHLGSystemGamma, v5), INT32_MIN);

        DxCtrlSelfCalResultSettingV5 setting = target.v5ResultSetting;
        if (resultValid) {
            EXPECT_EQ(v5Get(DxCtrlSelfCalResultSettingV5GetBrightness, setting), 40);
            EXPECT_EQ(v5Get(DxCtrlSelfCalResultSettingV5GetContrast, setting), 50);
            double gain[9] = {}, emulation[9] = {};
            ASSERT_EQ(DxCtrlSelfCalResultSettingV5GetGainMatrix(setting, gain), 0);
            ASSERT_EQ(DxCtrlSelfCalResultSettingV5GetEmulationMatrix(setting, emulation), 0);
            const double diagonal[9] = {0.98, 0, 0, 0, 0.95, 0, 0, 0, 0.9};
            for (int i = 0; i < 9; ++i) {
                EXPECT_NEAR(gain[i], diagonal[i], 1e-9) << i;
                EXPECT_NEAR(emulation[i], t.emulation[i], 1e-9) << i;
            }
            EXPECT_EQ(v5Get(DxCtrlSelfCalResultSettingV5GetHLGSystemGamma, setting), 3);
            EXPECT_EQ(v5Get(DxCtrlSelfCalResultSettingV5GetHLGClipping, setting), 1);
            // Each channel gets room for 1024 entries, filled with -1 so that an entry the library
            // did not write cannot pass for a real one. The getter returns the entries per
            // channel, here 3.
            std::vector<double> lut[3];
            for (auto& channel : lut)
                channel.assign(1024, -1.0);
            EXPECT_EQ(DxCtrlSelfCalResultSettingV5GetLUT(setting, lut[0].data(), lut[1].data(), lut[2].data(), 1024),
                      3);
            // The image lists the channels one after another, so entry i of channel c is at c * 3
            // + i. The last entry of the second channel is at index 5, which is 0.95.
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(lut[c][i], t.lut[c * 3 + i], 1e-12) << c << " " << i;
        } else {
            // The monitor's current setting is taken and nothing is set on it.
            EXPECT_EQ(calls("DxCtrlSelfCalResultSettingV5SetBrightness"), settersBefore);
        }
        // Release has to free both objects and clear both handles. The live count is checked
        // inside the loop, so a leak is tied to the pass that caused it.
        target.Release();
        EXPECT_EQ(target.v5Target, nullptr);
        EXPECT_EQ(target.v5ResultSetting, nullptr);
        EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 0u);
    }
}

// Pairs each gamma type with its trailing items and with the calls and values that must follow. PQ
// and HLG carry a text naming the variant, Numeric carries the value itself, the two table types
// carry a count and their entries, and L* carries nothing more.
TEST_F(SelfCalibrationRecordsTest, GammaTypesMakeTheirLibraryCalls)
{
    struct Case {
        std::string type;
        Wire items;
        std::optional<int32_t> index; // none: no gamma call
        int32_t hlgSystemGamma;
        bool hlgClipping;
        std::optional<double> value;
        std::vector<double> lut;
    };
    // PQ_2000 and sRGB differ on purpose. An unlisted PQ variant still makes the index call, with
    // index 0, while an unlisted gamma type makes neither gamma call. The optional index keeps
    // those two outcomes apart.
    const Case cases[] = {
        {"PQ", Wire().s("PQ_300"), 268, INT32_MIN, false, {}, {}},
        {"PQ", Wire().s("PQ_500"), 269, INT32_MIN, false, {}, {}},
        {"PQ", Wire().s("PQ_1000"), 270, INT32_MIN, false, {}, {}},
        {"PQ", Wire().s("PQ_4000"), 271, INT32_MIN, false, {}, {}},
        {"PQ", Wire().s("PQ_10000"), 272, INT32_MIN, false, {}, {}},
        {"PQ", Wire().s("PQ_2000"), 0, INT32_MIN, false, {}, {}},
        {"HLG", Wire().s("HLG_On").i(4), 273, 4, true, {}, {}},
        {"HLG", Wire().s("HLG_Off").i(2), 273, 2, false, {}, {}},
        {"L*", Wire(), 240, INT32_MIN, false, {}, {}},
        {"Numeric", Wire().d(2.4), {}, INT32_MIN, false, 2.4, {}},
        {"LUT", Wire().i(3).d(0.0).d(0.5).d(1.0), 254, INT32_MIN, false, {}, {0.0, 0.5, 1.0}},
        {"LUT24", Wire().i(2).d(0.25).d(0.75), 254, INT32_MIN, false, {}, {0.25, 0.75}},
        {"sRGB", Wire(), {}, INT32_MIN, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TargetWire t;
        t.gammaType = c.type;
        t.gammaItems = c.items;
        // The counts are taken before the read because the earlier rows have already left calls in
        // the same journal.
        const int indexCalls = calls("DxCtrlSelfCalTargetV5SetGammaIndex");
        const int valueCalls = calls("DxCtrlSelfCalTargetV5SetGammaValue");
        SelfCalibrationTarget target = readTarget(kV5S, kV5P, t);
        ASSERT_NE(target.v5Target, nullptr);
        DxCtrlSelfCalTargetV5 v5 = target.v5Target;
        EXPECT_EQ(calls("DxCtrlSelfCalTargetV5SetGammaIndex") - indexCalls, c.index ? 1 : 0);
        EXPECT_EQ(calls("DxCtrlSelfCalTargetV5SetGammaValue") - valueCalls, c.value ? 1 : 0);
        if (c.index) {
            EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetGammaIndex, v5), *c.index);
        }
        if (c.value) {
            EXPECT_NEAR(v5Get(DxCtrlSelfCalTargetV5GetGammaValue, v5), *c.value, 1e-9);
        }
        // Rows other than HLG expect INT32_MIN, so a system gamma written for the wrong type is
        // noticed.
        EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetHLGSystemGamma, v5), c.hlgSystemGamma);
        // The clipping flag has a meaning just for HLG rows; in the other rows the table's false
        // is a filler and is not compared.
        if (c.type == "HLG") {
            EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetHLGClipping, v5), c.hlgClipping);
        }
        if (!c.lut.empty()) {
            // The count goes in as the room in the buffer, 16, and comes back as the number of
            // entries. Cutting the buffer to it lets the comparison check length and content
            // together. The entries are exact in binary, so no tolerance is needed.
            std::vector<double> lut(16, -1.0);
            int32_t count = 16;
            ASSERT_EQ(DxCtrlSelfCalTargetV5GetLUTValue(v5, lut.data(), &count), 0);
            lut.resize(static_cast<std::size_t>(count));
            EXPECT_EQ(lut, c.lut);
        }
        target.Release();
    }
}

// Shows two choices made while a target is read. The luminance text has an effect on V5 monitors
// alone, and it must match in case. The gamut code depends on the primaries in the same way for
// both generations.
TEST_F(SelfCalibrationRecordsTest, LuminanceKindAndGamutCodeFollowTheTargetItems)
{
    struct Case {
        const char* what;
        const char* serial;
        const char* product;
        std::string kind;
        int zeroCoordinate; // -1: all six primary coordinates given
        double luminance;
        int32_t gamut;
    };
    // On V5, Maximum replaces the 120 of the image by 65535 and Minimum replaces it by 0, while
    // lower-case maximum keeps 120. On V3 the same words change nothing. The coordinate indexes
    // run red x, red y, green x, green y, blue x, blue y, so 5 is blue y.
    const Case cases[] = {
        {"V5 maximum", kV5S, kV5P, "Maximum", -1, 65535.0, 255},  {"V5 minimum", kV5S, kV5P, "Minimum", -1, 0.0, 255},
        {"V5 other text", kV5S, kV5P, "maximum", -1, 120.0, 255}, {"V3 maximum", kV3S, kV3P, "Maximum", -1, 120.0, 255},
        {"V3 minimum", kV3S, kV3P, "Minimum", -1, 120.0, 255},    {"V5 red x zero", kV5S, kV5P, "Value", 0, 120.0, 1},
        {"V3 blue y zero", kV3S, kV3P, "Value", 5, 120.0, 1},     {"V3 green x zero", kV3S, kV3P, "Value", 2, 120.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TargetWire t;
        t.luminanceKind = c.kind;
        if (c.zeroCoordinate >= 0)
            t.primaries[c.zeroCoordinate] = 0;
        SelfCalibrationTarget target = readTarget(c.serial, c.product, t);
        if (target.v5Target) {
            EXPECT_NEAR(v5Get(DxCtrlSelfCalTargetV5GetLuminance, target.v5Target), c.luminance, 1e-9);
            EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetColorGamut, target.v5Target), c.gamut);
        } else {
            EXPECT_NEAR(target.v3Target.luminance, c.luminance, 1e-9);
            EXPECT_EQ(target.v3Target.gamut, c.gamut);
        }
        // Called for both generations; for a V3 record, which holds no objects, it has nothing to
        // free.
        target.Release();
    }
}

// Checks when a target's colours are corrected and by which corrector. The correction item picks
// the kind, and the sensor is the device item unless a correlation leads to another device. The
// expectation is computed here with the library's own correctors and then compared with the V3
// record.
TEST_F(SelfCalibrationRecordsTest, SensorCorrectionChangesWhatItsKindAndSensorCall)
{
    const uint16_t revision = static_cast<uint16_t>(DxCtrlGetPanelRevision(kV3S, kV3P));
    // Correlations that stand for a reference colorimeter (1) and for a built-in sensor (304).
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The two matrices differ in the device they lead to: the first goes from 304 to 1, the second
    // from 305 to 304. Both are identity matrices, so it is the device they lead to that matters
    // here and not their numbers.
    int32_t toReference = 0, toBuiltIn = 0;
    ASSERT_EQ(MDAddCorrelationMatrix(304, "B1", 1, "REF", kV3P, kV3S, revision, 1, 0, identity, nullptr, &toReference),
              0);
    ASSERT_EQ(MDAddCorrelationMatrix(305, "B1", 304, "B2", kV3P, kV3S, revision, 1, 0, identity, nullptr, &toBuiltIn),
              0);
    MDOPTK2CorrelationData data{};
    data.flag = 1;
    ASSERT_EQ(MDAddOPTK2CorrelationDataEx(304, "B1", 305, "B3", kV3P, kV3S, revision, data, 0), 0);
    unsigned dataToBuiltIn = 0;
    // Adding correlation data gives back no id, so it is looked up here. It must not be 0, because
    // the rows below use 0 where they name no correlation.
    ASSERT_EQ(MDGetLatestCorrelationID(304, "B1", 305, "B3", kV3P, kV3S, revision, &dataToBuiltIn), 0);
    ASSERT_NE(dataToBuiltIn, 0u);

    enum Corrects { kNothing, kWhite, kWhiteAndPrimaries };
    struct Case {
        const char* what;
        int32_t correction;
        int32_t deviceItem;
        int32_t correlationId;
        bool useMatrix;
        int32_t matrixId;
        int zeroCoordinate;
        int32_t corrector; // device whose corrector applies
        Corrects corrects;
    };
    // The sensor that counts is the one at the end of the correlation. With device item 305 and a
    // matrix leading to 1, the corrector of device 1 applies; with device item 1 and a matrix
    // leading to 304, nothing is corrected. The matrix flag decides which id is looked at: when it
    // is set, the data id in the correlation item has no effect, and when it is clear, the matrix
    // id has none.
    const Case cases[] = {
        {"observer", 1, 1, 0, false, 0, -1, 1, kWhite},
        {"emission", 2, 1, 0, false, 0, -1, 1, kWhiteAndPrimaries},
        {"emission, a primary missing", 2, 1, 0, false, 0, 3, 1, kWhite},
        {"no correction item", 0, 1, 0, false, 0, -1, 0, kNothing},
        {"unknown correction item", 3, 1, 0, false, 0, -1, 0, kNothing},
        {"built-in 301", 2, 301, 0, false, 0, -1, 0, kNothing},
        {"built-in 304", 1, 304, 0, false, 0, -1, 0, kNothing},
        {"built-in 305", 2, 305, 0, false, 0, -1, 0, kNothing},
        {"matrix to a reference", 1, 305, 0, true, toReference, -1, 1, kWhite},
        {"matrix to a built-in sensor", 1, 1, 0, true, toBuiltIn, -1, 0, kNothing},
        {"matrix flag with the data id", 1, 1, static_cast<int32_t>(dataToBuiltIn), true, 0, -1, 1, kWhite},
        {"data to a built-in sensor", 2, 1, static_cast<int32_t>(dataToBuiltIn), false, toReference, -1, 0, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TargetWire t;
        t.correction = c.correction;
        t.deviceId = c.deviceItem;
        t.correlationId = c.correlationId;
        t.useMatrix = c.useMatrix;
        t.matrixId = c.matrixId;
        if (c.zeroCoordinate >= 0)
            t.primaries[c.zeroCoordinate] = 0;
        SelfCalibrationTarget target = readTarget(kV3S, kV3P, t);

        // Starts from the plain image values, which are the whole expectation for the rows that
        // correct nothing.
        colour white = yxy(t.luminance, t.white[0], t.white[1]);
        colour primaries[3] = {yxy(0, t.primaries[0], t.primaries[1]), yxy(0, t.primaries[2], t.primaries[3]),
                               yxy(0, t.primaries[4], t.primaries[5])};
        if (c.corrects != kNothing) {
            // Correction 1 uses the observer corrector, which touches white alone. Correction 2
            // uses the emission corrector, which also changes the primaries, provided none of
            // their coordinates is zero.
            void* corrector = c.correction == 1
                                  ? MDGet2DegCorrectorFor10DegCorrectedMeasurement(c.corrector, kV3P, revision)
                                  : MDGetEmissionCorrector(c.corrector, 0, kV3P, revision);
            ASSERT_NE(corrector, nullptr);
            white = correctedBy(corrector, white);
            if (c.corrects == kWhiteAndPrimaries) {
                for (colour& p : primaries) {
                    // A primary comes without a luminance. With Y at 0 its XYZ would be all zero
                    // and its x and y would be lost in the conversion, so it is corrected at Y =
                    // 1, and the record keeps the corrected Y.
                    p.Y = 1.0;
                    p = correctedBy(corrector, p);
                }
            }
        }
        expectColour(target.v3Target.white, white, "white");
        // The luminance field has to follow the corrected white and not the 120 from the image.
        EXPECT_NEAR(target.v3Target.luminance, white.Y, 1e-9);
        expectColour(target.v3Target.red, primaries[0], "red");
        expectColour(target.v3Target.green, primaries[1], "green");
        expectColour(target.v3Target.blue, primaries[2], "blue");
    }
}

// Repeats the emission case for a V5 monitor, to show that the corrected values, and not those
// from the image, reach the library object. Device 1 is the default device item of the image.
TEST_F(SelfCalibrationRecordsTest, AV5TargetCarriesTheCorrectedColours)
{
    TargetWire t;
    t.correction = 2;
    SelfCalibrationTarget target = readTarget(kV5S, kV5P, t);
    void* corrector = MDGetEmissionCorrector(1, 0, kV5P, static_cast<uint16_t>(DxCtrlGetPanelRevision(kV5S, kV5P)));
    ASSERT_NE(corrector, nullptr);
    const colour white = correctedBy(corrector, yxy(120.0, 0.3127, 0.329));
    expectColour(v5Colour(DxCtrlSelfCalTargetV5GetWhite, target.v5Target), white, "white");
    EXPECT_NEAR(v5Get(DxCtrlSelfCalTargetV5GetLuminance, target.v5Target), white.Y, 1e-9);
    // Blue is corrected at Y = 1, as on the V3 path, so the library object holds a luminance for
    // it although the image has none.
    expectColour(v5Colour(DxCtrlSelfCalTargetV5GetBlue, target.v5Target), correctedBy(corrector, yxy(1.0, 0.15, 0.06)),
                 "blue");
    target.Release();
}

// Reads two correction targets of a fixed layout for each of the kinds 3 and 5. The first has
// distinct values to expose shifted items, the second is mostly zeros and shows that the next
// target starts at the right byte.
TEST_F(SelfCalibrationRecordsTest, CorrectionTargetsAreReadWhole)
{
    Wire one;
    one.i(0x30009).i(1).d(0.5).d(0.25).d(0.125).i(77).i(60).i(70).d(0.9).d(0.8).d(0.7);
    // Entry i is i / 10, so the position of each emulation entry can be told from its value; entry
    // 8 must read back as 0.8.
    for (int i = 0; i < 9; ++i)
        one.d(i / 10.0);
    one.b(true);
    Wire two = Wire().i(4).i(0).d(0).d(0).d(0).i(0).i(0).i(0).d(0).d(0).d(0);
    for (int i = 0; i < 9; ++i)
        two.d(0);
    two.b(false);
    // Ties the size constant to the layout spelled out above. If an item is added to one and not
    // to the other, the test stops here instead of failing later with shifted values.
    ASSERT_EQ(one.size(), kSelfCorrectionTargetBytes);
    for (int32_t kind : {3, 5}) {
        SCOPED_TRACE(kind);
        vora::FlexByteArray in = Wire().i(kind).i(2).append(one).append(two).reader();
        SelfTarget targets(kV3S, kV3P);
        targets.readFromBytes(in);
        EXPECT_EQ(in.bytesAvailable(), 0u);
        EXPECT_TRUE(targets.calibrationTargets.empty());
        ASSERT_EQ(targets.correctionTargets.size(), 2u);
        const SelfCorrectionTarget& c = targets.correctionTargets[0];
        // 0x30009 is cut to its low 16 bits, 9, as calibration target ids are.
        EXPECT_EQ(c.correction.targetID, 9);
        EXPECT_EQ(c.correction.active, 1);
        EXPECT_NEAR(c.correction.P, 0.5, 1e-9);
        EXPECT_NEAR(c.correction.R, 0.125, 1e-9);
        EXPECT_EQ(c.calibrationExecutionTime, 77);
        EXPECT_EQ(c.resultSetting.brightness, 60);
        EXPECT_EQ(c.resultSetting.contrast, 70);
        // The second of the three gains, 0.8, belongs on the diagonal at index 4, while index 1
        // beside it stays zero.
        EXPECT_NEAR(c.resultSetting.gainMatrix[4], 0.8, 1e-9);
        EXPECT_EQ(c.resultSetting.gainMatrix[1], 0.0);
        EXPECT_NEAR(c.resultSetting.emulationMatrix[8], 0.8, 1e-9);
        EXPECT_TRUE(c.enabled);
        EXPECT_EQ(targets.correctionTargets[1].correction.targetID, 4);
        EXPECT_FALSE(targets.correctionTargets[1].enabled);
    }
}

// Writes one result in three forms. Each begins with the enabled flag, the V5 flag of the monitor,
// the index and the calibration flag. A calibration then gives its error, colours and time, a
// correction gives its id and three values without a time, and each ends with the execution time
// and the setting.
TEST_F(SelfCalibrationRecordsTest, ResultsAreWrittenInTheFormOfTheirMonitor)
{
    SelfCalibrationResult base(kV3S, kV3P);
    base.enabled = 1;
    base.index = 8;
    // Must be written as the integer 65535; a sign-extended 16-bit value would come out as -1.
    base.v4Result.error = 0xFFFF;
    base.v4Result.white.X = 95.0;
    base.v4Result.white.Y = 100.0;
    base.v4Result.red.Z = 2.5;
    base.v4Result.blue.Y = 7.25;
    base.resultTime = {2024, 3, 4, 5, 6};
    base.correctionResult = {3, 0, 0.5, 0.25, 0.125};
    base.calibrationExecutionTime = 600;
    base.resultSetting.brightness = 41;
    base.resultSetting.contrast = 51;
    base.resultSetting.gainMatrix[0] = 0.99;
    base.resultSetting.gainMatrix[1] = 0.5; // off the diagonal: not carried
    base.resultSetting.gainMatrix[4] = 0.98;
    base.resultSetting.gainMatrix[8] = 0.97;
    base.resultSetting.emulationMatrix[0] = 1.0;
    // Brightness, contrast, the three diagonal gains and nine emulation entries. The 0.5 set off
    // the diagonal has no place in this sequence.
    const Wire settingHead = Wire().i(41).i(51).d(0.99).d(0.98).d(0.97).d(1.0).d(0).d(0).d(0).d(0).d(0).d(0).d(0).d(0);
    // X, Y and Z for white, red, green and blue in turn. The few values that are not zero sit in
    // different colours and components, so a swap changes the bytes.
    Wire v4Colours = Wire().d(95.0).d(100.0).d(0).d(0).d(0).d(2.5).d(0).d(0).d(0).d(0).d(7.25).d(0);
    const Wire time = Wire().h(2024).h(3).h(4).h(5).h(6);

    struct Case {
        const char* what;
        const char* serial;
        const char* product;
        uint8_t isCalibration;
        Wire expected;
    };
    // The V5 row sets the V5 flag but has null handles, so the values come from the v4 fields and
    // no HLG items or table follow the setting.
    const Case cases[] = {
        {"calibration, no V5", kV3S, kV3P, 1,
         Wire().b(true).b(false).i(8).b(true).i(0xFFFF).append(v4Colours).append(time).i(600).append(settingHead)},
        {"correction, no V5", kV3S, kV3P, 0,
         Wire().b(true).b(false).i(8).b(false).i(3).d(0.5).d(0.25).d(0.125).i(600).append(settingHead)},
        {"V5 monitor without objects", kV5S, kV5P, 1,
         Wire().b(true).b(true).i(8).b(true).i(0xFFFF).append(v4Colours).append(time).i(600).append(settingHead)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row keeps the changes of one case out of the next.
        SelfCalibrationResult result = base;
        result.serial = c.serial;
        result.product = c.product;
        result.isCalibration = c.isCalibration;
        vora::FlexByteArray out;
        result.writeToBytes(&out);
        EXPECT_EQ(bytesOf(out), c.expected.bytes());
    }

    // Kind, count and the results in order.
    SelfResult all;
    // The two results differ just in their index, 8 and 9, which is enough to show a wrong order
    // in the list.
    all.kind = 4;
    all.results = {base, base};
    all.results[1].index = 9;
    vora::FlexByteArray out;
    all.writeToBytes(&out);
    vora::FlexByteArray first, second;
    all.results[0].writeToBytes(&first);
    all.results[1].writeToBytes(&second);
    EXPECT_EQ(bytesOf(out), Wire().i(4).i(2).append(first).append(second).bytes());
}

// With both V5 objects present, the error, colours and setting come from the library, while the
// index, time and execution time still come from the record. The setting is followed by its HLG
// values and by a table of fixed length, whatever number of entries was set.
TEST_F(SelfCalibrationRecordsTest, AV5ResultSettingCarriesExactly1024EntriesPerChannel)
{
    SelfCalibrationResult result(kV5S, kV5P);
    result.enabled = 1;
    result.index = 2;
    result.isCalibration = 1;
    result.resultTime = {2025, 1, 2, 3, 4};
    result.calibrationExecutionTime = 90;
    result.v5Result = DxCtrlCreateSelfCalResultV5(kV5S, kV5P);
    result.v5ResultSetting = DxCtrlCreateSelfCalResultSettingV5(kV5S, kV5P);
    ASSERT_NE(result.v5Result, nullptr);
    ASSERT_NE(result.v5ResultSetting, nullptr);
    ASSERT_EQ(DxCtrlSelfCalResultV5SetError(result.v5Result, 5), 0);
    DxCtrlSelfCalResultSettingV5 s = result.v5ResultSetting;
    const double gain[9] = {0.9, 0, 0, 0, 0.8, 0, 0, 0, 0.7};
    const double emulation[9] = {1, 0, 0.1, 0, 1, 0, 0, 0.2, 1};
    const double lut[3][3] = {{0, 0.5, 1}, {0, 0.4, 0.9}, {0, 0.3, 0.8}};
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetBrightness(s, 33), 0);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetContrast(s, 44), 0);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetGainMatrix(s, gain), 0);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetEmulationMatrix(s, emulation), 0);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetHLGSystemGamma(s, 2), 0);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetHLGClipping(s, 1), 0);
    // Sets 3 entries per channel, far fewer than are written, so the padding can be seen.
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetLUT(s, lut[0], lut[1], lut[2], 3), 0);

    Wire expected = Wire().b(true).b(true).i(2).b(true).i(5);
    // The test sets no colours on the result, so the expected XYZ values are read from the same
    // object, in the order white, red, green, blue.
    for (auto get : {DxCtrlSelfCalResultV5GetWhite, DxCtrlSelfCalResultV5GetRed, DxCtrlSelfCalResultV5GetGreen,
                     DxCtrlSelfCalResultV5GetBlue}) {
        colour c{};
        ASSERT_EQ(get(result.v5Result, &c), 0);
        expected.d(c.X).d(c.Y).d(c.Z);
    }
    expected.h(2025).h(1).h(2).h(3).h(4).i(90).i(33).i(44).d(0.9).d(0.8).d(0.7);
    for (double e : emulation)
        expected.d(e);
    // The count written is 1024 and not the 3 entries that were set. The first channel is 0, 0.5,
    // 1 and then 1021 zeros, and the other channels are padded in the same way, with 9 digits for
    // each entry.
    expected.i(2).b(true).i(1024);
    for (const auto& channel : lut)
        for (int i = 0; i < 1024; ++i)
            expected.d(i < 3 ? channel[i] : 0.0, 9);
    vora::FlexByteArray out;
    result.writeToBytes(&out);
    EXPECT_EQ(bytesOf(out), expected.bytes());

    result.Release();
    EXPECT_EQ(result.v5Result, nullptr);
    EXPECT_EQ(result.v5ResultSetting, nullptr);
}

// The two records treat a refused release differently. A target throws and keeps its handles, so
// the caller can try again. A result swallows the error and clears its handles, so the object can
// no longer be reached through it.
TEST_F(SelfCalibrationRecordsTest, ATargetsFailedReleaseThrowsAndAResultsIsIgnored)
{
    // The number is the call that fails: the first release of each kind is refused and a later one
    // goes through. The world has to be installed before the objects are created in it.
    installWorld(worldBuilder()
                     .fault("DxCtrlReleaseSelfCalTargetV5", 1, DXC_E_FAILURE)
                     .fault("DxCtrlReleaseSelfCalResultV5", 1, DXC_E_FAILURE));
    SelfCalibrationTarget target = readTarget(kV5S, kV5P, TargetWire());
    // Taken before the failing attempt, to show that the target object is released first and that
    // its failure stops the setting's release from being tried.
    const int settingReleases = calls("DxCtrlReleaseSelfCalResultSettingV5");
    try {
        target.Release();
        ADD_FAILURE() << "the failed release was not reported";
    } catch (const dxerror_exception& e) {
        EXPECT_CODE(DXC_E_FAILURE, static_cast<int32_t>(e.code));
    }
    EXPECT_NE(target.v5Target, nullptr); // kept for another try
    EXPECT_EQ(calls("DxCtrlReleaseSelfCalResultSettingV5"), settingReleases);
    // The fault is used up, so this second attempt frees the target and then the setting that was
    // left waiting.
    target.Release();
    EXPECT_EQ(target.v5Target, nullptr);
    EXPECT_EQ(target.v5ResultSetting, nullptr);

    SelfCalibrationResult result(kV5S, kV5P);
    // The handle is kept in a local because Release clears the member even when the library
    // refuses. Without it the remaining object could not be freed below, and the fixture's final
    // check would fail.
    DxCtrlSelfCalResultV5 v5Result = DxCtrlCreateSelfCalResultV5(kV5S, kV5P);
    result.v5Result = v5Result;
    result.v5ResultSetting = DxCtrlCreateSelfCalResultSettingV5(kV5S, kV5P);
    EXPECT_NO_THROW(result.Release());
    EXPECT_EQ(result.v5Result, nullptr);
    EXPECT_EQ(result.v5ResultSetting, nullptr);
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 1u); // the one the library kept
    EXPECT_EQ(DxCtrlReleaseSelfCalResultV5(v5Result), 0);
}

// An error in the middle of a list must keep the targets already read and drop the one being
// built. The list therefore stays usable and the caller can still release it.
TEST_F(SelfCalibrationRecordsTest, AFailingTargetEndsTheListAndItsObjectsAreReleased)
{
    // The second target's luminance is refused.
    installWorld(worldBuilder().fault("DxCtrlSelfCalTargetV5SetLuminance", 2, DXC_E_FAILURE));
    TargetWire second;
    second.id = 8;
    vora::FlexByteArray in = Wire().i(4).i(2).append(TargetWire().wire(true)).append(second.wire(true)).reader();
    SelfTarget targets(kV5S, kV5P);
    try {
        targets.readFromBytes(in);
        ADD_FAILURE() << "the failure was not reported";
    } catch (const dxerror_exception& e) {
        EXPECT_CODE(DXC_E_FAILURE, static_cast<int32_t>(e.code));
    }
    ASSERT_EQ(targets.calibrationTargets.size(), 1u);
    // The two live objects are the first target and its result setting; whatever had been created
    // for the second one is already gone.
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 2u);
    targets.Release();
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 0u);
}

// A table count that is negative or above 1024 must be refused as soon as it is read, with the
// half-built target cleaned up and no table call made.
TEST_F(SelfCalibrationRecordsTest, ALookUpTableCountOutsideTheSettingIsRefusedUnread)
{
    for (int32_t count : {1025, -1, INT32_MAX}) {
        SCOPED_TRACE(count);
        TargetWire t;
        t.lutCount = count;
        // The image really holds 1025 entries for each of the three channels, so 1025 is refused
        // for being over the limit and not for lack of bytes.
        t.lut.assign(3 * 1025, 0.5);
        const Wire image = t.wire(true);
        vora::FlexByteArray in = Wire().i(1).i(1).append(image).reader();
        const int lutCalls = calls("DxCtrlSelfCalResultSettingV5SetLUT");
        SelfTarget targets(kV5S, kV5P);
        try {
            targets.readFromBytes(in);
            ADD_FAILURE() << "the count was taken";
        } catch (const dxerror_exception& e) {
            EXPECT_CODE(vora::kErrorInvalidArgument, e.code);
        }
        // Nothing after the count was read: the table and items 42 to 45 are still there.
        TargetWire noTable = t;
        noTable.lut.clear();
        noTable.resultValid = false;
        // From the whole target image this takes off items 1 to 40, the system gamma (4 bytes),
        // the clipping flag (1) and the count (4). What is left is the table and the tail, which
        // must still be unread.
        const std::size_t after = image.size() - noTable.wire(false).size() - 4 - 1 - 4;
        EXPECT_EQ(in.bytesAvailable(), after);
        EXPECT_TRUE(targets.calibrationTargets.empty());
        EXPECT_EQ(calls("DxCtrlSelfCalResultSettingV5SetLUT"), lutCalls);
        // Checked without calling Release, so the failed read itself has to free what it had
        // created.
        EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 0u);
    }
}

// A count larger than the remaining bytes can supply must be refused as an invalid argument,
// leaving both lists empty. This covers the two target lists and a gamma table inside a target.
TEST_F(SelfCalibrationRecordsTest, CountsTheBytesCannotHoldAreRefusedBeforeAnythingIsMade)
{
    struct Case {
        const char* what;
        const char* serial;
        const char* product;
        Wire image;
    };
    TargetWire hugeGammaTable;
    hugeGammaTable.gammaType = "LUT";
    // Claims INT32_MAX entries but supplies one. Trusting the count would mean room for over two
    // thousand million doubles.
    hugeGammaTable.gammaItems = Wire().i(INT32_MAX).d(0.5);
    // The second row is the close case: two targets are announced and one complete target is
    // present. Even that one must not be kept, since the count is checked before the list is
    // filled.
    const Case cases[] = {
        {"calibration targets", kV3S, kV3P, Wire().i(1).i(INT32_MAX).append(TargetWire().wire(false))},
        {"one target too many", kV3S, kV3P, Wire().i(2).i(2).append(TargetWire().wire(false))},
        {"correction targets", kV3S, kV3P, Wire().i(5).i(INT32_MAX).i(1).i(1)},
        {"gamma table entries", kV5S, kV5P, Wire().i(4).i(1).append(hugeGammaTable.wire(true))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vora::FlexByteArray in = c.image.reader();
        SelfTarget targets(c.serial, c.product);
        try {
            targets.readFromBytes(in);
            ADD_FAILURE() << "the count was taken";
        } catch (const dxerror_exception& e) {
            EXPECT_CODE(vora::kErrorInvalidArgument, e.code);
        }
        EXPECT_TRUE(targets.calibrationTargets.empty());
        EXPECT_TRUE(targets.correctionTargets.empty());
        EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 0u);
    }
}

// A single target read directly does not mind running out of bytes, unlike an announced count in a
// list. Items past the end read as zero, no exception is thrown, and the reader records the short
// read.
TEST_F(SelfCalibrationRecordsTest, AShortTargetReadsZerosAndStopsAtTheEnd)
{
    vora::FlexByteArray in = Wire().i(9).i(1).i(1).i(0).reader();
    SelfCalibrationTarget target(kV3S, kV3P);
    EXPECT_NO_THROW(target.readFromBytes(in));
    EXPECT_EQ(in.bytesAvailable(), 0u);
    EXPECT_TRUE(in.shortRead());
    EXPECT_EQ(target.v3Target.targetID, 9);
    EXPECT_EQ(target.v3Target.active, 1);
    EXPECT_EQ(target.v3Target.gamutClipping, 1);
    EXPECT_EQ(target.v3Target.luminance, 0.0);
    // The missing primaries read as zero coordinates, which gives gamut code 1 instead of 255.
    EXPECT_EQ(target.v3Target.gamut, 1);
    EXPECT_EQ(target.calibrationExecutionTime, 0);
    EXPECT_FALSE(target.enabled);
    EXPECT_FALSE(target.resultValid);

    // A V5 target from nothing still builds its objects, from zeros.
    vora::FlexByteArray empty;
    SelfCalibrationTarget v5(kV5S, kV5P);
    EXPECT_NO_THROW(v5.readFromBytes(empty));
    ASSERT_NE(v5.v5Target, nullptr);
    EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetIDInt16, v5.v5Target), 0);
    EXPECT_EQ(v5Get(DxCtrlSelfCalTargetV5GetHLGSystemGamma, v5.v5Target), INT32_MIN);
    v5.Release();
}

// Reading into a record that already holds objects must free them first, whether the setting was
// filled from the image or taken from the monitor.
TEST_F(SelfCalibrationRecordsTest, ReadingATargetAgainReleasesItsEarlierObjects)
{
    for (bool resultValid : {true, false}) {
        SCOPED_TRACE(resultValid ? "result valid" : "result not valid");
        TargetWire t;
        t.resultValid = resultValid;
        SelfCalibrationTarget target(kV5S, kV5P);
        for (int round = 0; round < 2; ++round) {
            vora::FlexByteArray in = t.wire(true).reader();
            target.readFromBytes(in);
            // A target and a setting make 2. If the second round did not release the earlier pair,
            // the count would be 4.
            EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 2u);
        }
        target.Release();
    }
}
