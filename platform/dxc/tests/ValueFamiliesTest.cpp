// Every value family through its Set and Get on a monitor that has it, and the failure on one that has not.
#include "DxcFixture.h"

#include <cstring>
#include <functional>
#include <iomanip>
#include <sstream>

namespace {

// Round-trip tests for value families of the monitor library, driven by one list of cases. A small
// set of builder functions turns differently shaped accessors (scalars, records, tables, lists)
// into a uniform Case whose read side yields text. cases() assembles the list, and the test at the
// end walks it: write then read on a monitor that has the family, then the same pair on one that
// has not. Builders for one-sided families reach into the simulated monitor's store for the
// missing half. The cases share the simulated monitors and the loop resets nothing between them,
// so a case has to write before it reads.
struct Mon {
    const char* s;
    const char* p;
};

// No one of these has every family, whatever its name suggests: Mode is expected to work on
// kColour and to fail on kFull, and DisableColor is run on kBare. A new case therefore needs its
// `on` and `off` picked per family.
const Mon kFull{"10000001", "RK122"};
const Mon kColour{"20000001", "RK119"};
const Mon kBare{"30000001", "RK101"};
// The null `s` is the signal the test checks to skip the failing half, so this value belongs in a
// case's `off` and not in its `on`, where it would be passed straight to the accessors.
const Mon kEvery{nullptr, nullptr}; // every model has it

template <typename T>
std::string show(const T& v)
{
    // Expected and actual values both pass through here, so comparing the texts compares the
    // values. The unary plus promotes small integer types, making uint8_t(1) print as "1" and not
    // as a control character. Seventeen significant digits are enough to tell any two different
    // doubles apart, so a result off by one last bit fails.
    std::ostringstream o;
    o << std::setprecision(17) << +v;
    return o.str();
}

template <typename T>
std::string showAll(const T* v, std::size_t n)
{
    // The separator goes before each element but the first. An empty range gives an empty string,
    // and a result of another length gives another text, so length errors fail the comparison as
    // well.
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += (i ? " " : "") + show(v[i]);
    return out;
}

std::string bytes(const void* p, std::size_t n)
{
    // Dumps the object representation as two hex digits per byte, so the markers set with memset
    // appear as "5a5a...". The width applies to one insertion only and is set again inside the
    // loop; without it a byte of 7 would print as "7" and shift what follows. The cast through
    // unsigned char keeps bytes of 0x80 and above from being sign-extended.
    std::ostringstream o;
    for (std::size_t i = 0; i < n; ++i)
        o << std::hex << std::setw(2) << std::setfill('0') << int(static_cast<const unsigned char*>(p)[i]);
    return o.str();
}

// One family: `set` writes the case's value (through the library, or through the store for a family
// the library only reads); `get` reads it into an output preset to a marker and shows the output.
struct Case {
    // Handed to SCOPED_TRACE, so it is what tells one failing case from another in the test
    // output.
    std::string name;
    std::function<int32_t(Mon)> set;
    // An implementation either fills the string before returning, even when the call failed, or
    // leaves it alone. The failing half relies on this: the test puts `untouched` in the string
    // first, so both ways compare equal when the library wrote nothing.
    std::function<int32_t(Mon, std::string&)> get;
    // Must be formatted by the same helper that `get` uses, since the two are compared as plain
    // text.
    std::string expected;
    std::string untouched; // what `get` shows when it left its output alone
    Mon on;
    // A null `s` here means there is no model to fail on, and only the succeeding half runs.
    Mon off;
};

template <typename T>
T marker()
{
    // bool has no spare value to serve as a marker, so it gets true, shown as "1". Other types get
    // 123, and a failing call that writes anything else into the output is noticed because the
    // text is no longer "123".
    if constexpr (std::is_same_v<T, bool>)
        return true;
    else
        return static_cast<T>(123);
}

template <typename G, typename S>
Case scalar(const char* name, int32_t (*get)(const char*, const char*, G*), int32_t (*set)(const char*, const char*, S),
            S value, Mon on, Mon off)
{
    // S is deduced from the setter's signature and from `value` together, so the value must have
    // exactly the setter's parameter type; that is why callers write 42L, 77u or uint16_t(0x8003).
    // Adapters are written +[] to turn a captureless lambda into the function pointer that
    // deduction needs. Captures are by value because the Case outlives this call.
    return Case{name,
                [=](Mon m) { return set(m.s, m.p, value); },
                [=](Mon m, std::string& shown) {
                    G out = marker<G>();
                    int32_t r = get(m.s, m.p, &out);
                    // Shown before the result is returned and whatever the result is, so a failing
                    // call that still wrote to its output is caught.
                    shown = show(out);
                    return r;
                },
                show(static_cast<G>(value)),
                show(marker<G>()),
                on,
                off};
}

// A family the library only writes: read it back from the monitor's store.
Case setOnly(const char* name, std::function<int32_t(Mon)> set, const char* family, double expected, Mon on, Mon off,
             long index = 0)
{
    // The write goes through the library and the read goes around it. The expected number is what
    // the store holds, so any scaling done by the setter has to be reflected in `expected`.
    // `index` must name the same entry the setter wrote: BlackLevel passes 3 to the call and 3
    // here.
    return Case{name,
                std::move(set),
                [=](Mon m, std::string& shown) {
                    auto state = twqz::sim::World::current()->monitor(m.s, m.p);
                    // Stands in for the failure a library getter would report. Returning early
                    // leaves `shown` as the caller set it, which is why the untouched text of
                    // these cases is simply the empty string.
                    if (!state->has(family))
                        return DXC_E_FAILURE;
                    shown = show(state->getNumber(family, 0, index));
                    return DXC_OK;
                },
                show(expected),
                "",
                on,
                off};
}

// A family the library only reads: the value goes into the store first.
template <typename G>
Case getOnly(const char* name, int32_t (*get)(const char*, const char*, G*), const char* family, double value, Mon on,
             Mon off)
{
    // Here the failing half gets its first failure from the `has` check below and its second from
    // the library's getter. The value is kept as a double for the store and converted to G for the
    // expected text, so it must be representable in G; 41.5 works for Temperature because its
    // output is a double.
    return Case{name,
                [=](Mon m) {
                    auto state = twqz::sim::World::current()->monitor(m.s, m.p);
                    if (!state->has(family))
                        return DXC_E_FAILURE;
                    state->setNumber(family, value);
                    return DXC_OK;
                },
                [=](Mon m, std::string& shown) {
                    G out = marker<G>();
                    int32_t r = get(m.s, m.p, &out);
                    shown = show(out);
                    return r;
                },
                show(static_cast<G>(value)),
                show(marker<G>()),
                on,
                off};
}

// A stored record: the test record is `fill` repeated, with `patch` applied.
template <typename R>
Case record(const char* name, int32_t (*get)(const char*, const char*, R*), int32_t (*set)(const char*, const char*, R),
            std::function<void(R&)> patch, Mon on, Mon off)
{
    // The record starts value-initialised, and fields `patch` does not name keep that state. R has
    // to be spelled out at the call, because it cannot be deduced from a lambda passed as a
    // std::function.
    R value{};
    patch(value);
    R mark;
    // Fills every byte of the marker record, so a failing getter that touches any part of its
    // output changes the hex dump. This needs R to be a plain, trivially copyable struct, as does
    // the byte-wise comparison.
    std::memset(&mark, 0x5A, sizeof mark);
    return Case{name,
                [=](Mon m) { return set(m.s, m.p, value); },
                [=](Mon m, std::string& shown) {
                    // A fresh copy of the marker for each call, so the read on the `off` monitor
                    // starts clean of what the `on` monitor returned.
                    R out = mark;
                    int32_t r = get(m.s, m.p, &out);
                    shown = bytes(&out, sizeof out);
                    return r;
                },
                bytes(&value, sizeof value),
                bytes(&mark, sizeof mark),
                on,
                off};
}

// Tables of doubles: set `n` values from `make`, read them back.
Case table(const char* name, std::size_t n, std::function<int32_t(Mon, const std::vector<double>&)> set,
           std::function<int32_t(Mon, std::vector<double>&)> get, std::function<double(std::size_t)> make, Mon on,
           Mon off)
{
    // The values are generated once and used for both the write and the expected text. `set` and
    // `get` are adapters that convert between this flat vector and whatever layout the accessor
    // wants, so the two must agree on the order of elements.
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = make(i);
    // The value -7 is shared with the adapters below: those that copy their locals back even after
    // a failure preset them to -7 too. Changing it here alone would make their failing halves
    // report a changed output.
    std::vector<double> mark(n, -7.0);
    return Case{name,
                [=](Mon m) { return set(m, v); },
                [=](Mon m, std::string& shown) {
                    std::vector<double> out = mark;
                    int32_t r = get(m, out);
                    shown = showAll(out.data(), out.size());
                    return r;
                },
                showAll(v.data(), n),
                showAll(mark.data(), n),
                on,
                off};
}

// A record the library only reads: a pattern goes into the store first.
template <typename R>
Case getOnlyRecord(const char* name, std::function<int32_t(Mon, R*)> get, const char* family, long index, Mon on,
                   Mon off)
{
    std::vector<std::uint8_t> pattern(sizeof(R));
    // Gives 1, 8, 15 and so on, wrapping at 256: byte 36 is 253 and byte 37 is 260 - 256 = 4.
    // Since 7 shares no factor with 256, no value repeats within 256 consecutive bytes, so a
    // shifted or swapped field shows in the dump.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 7 + 1);
    R mark;
    std::memset(&mark, 0x5A, sizeof mark);
    return Case{name,
                [=](Mon m) {
                    auto state = twqz::sim::World::current()->monitor(m.s, m.p);
                    if (!state->has(family))
                        return DXC_E_FAILURE;
                    std::vector<std::uint8_t> stored = pattern;
                    // A family with a non-zero count dictates the stored length: a larger count
                    // pads the pattern with zeros, a smaller one cuts it. The expected text is
                    // still the whole pattern of sizeof(R) bytes, so a count below that size could
                    // not match. A count of zero keeps the pattern's own length.
                    if (std::size_t n = state->family(family).count)
                        stored.resize(n);
                    // `index` selects the entry to fill and has to agree with the one the `get`
                    // lambda asks the library for, as with 4 for SupportedFeature and 32 for
                    // PMInformation.
                    state->setBytes(family, stored, index);
                    return DXC_OK;
                },
                [=](Mon m, std::string& shown) {
                    R out = mark;
                    int32_t r = get(m, &out);
                    shown = bytes(&out, sizeof out);
                    return r;
                },
                bytes(pattern.data(), pattern.size()),
                bytes(&mark, sizeof mark),
                on,
                off};
}

// Numbers the library only reads: `values` go into the store, `read` shows them through the library.
Case getOnlyNumbers(const char* name, const char* family, long index, std::vector<double> values,
                    std::function<int32_t(Mon, std::vector<double>&)> read, Mon on, Mon off)
{
    // One mark per stored value, so the untouched text has as many numbers as the expected one.
    // `read` may fill this vector in place or replace it; either way its final content is what
    // gets shown.
    std::vector<double> mark(values.size(), -7.0);
    return Case{name,
                [=](Mon m) {
                    auto state = twqz::sim::World::current()->monitor(m.s, m.p);
                    if (!state->has(family))
                        return DXC_E_FAILURE;
                    // Stores the whole list under one index. The order of `values` is the store's
                    // order, and `read` must put the library's fields back in that order.
                    state->set(family, values, index);
                    return DXC_OK;
                },
                [=](Mon m, std::string& shown) {
                    std::vector<double> out = mark;
                    int32_t r = read(m, out);
                    shown = showAll(out.data(), out.size());
                    return r;
                },
                showAll(values.data(), values.size()),
                showAll(mark.data(), mark.size()),
                on,
                off};
}

using ColourGet = int32_t (*)(const char*, const char*, int32_t*);
using ColourSet = int32_t (*)(const char*, const char*, int32_t);

std::vector<Case> cases()
{
    // Write order matters where two cases share a getter: ColorTemperatureIndex and
    // ColorTemperature both read through DxCtrlGetColorTemperatureIndex, and each passes because
    // its own write comes immediately before its read.
    std::vector<Case> t = {
        scalar("Mode", DxCtrlGetMode, DxCtrlSetMode, int32_t(3), kColour, kFull),
        scalar("Flavor", DxCtrlGetFlavor, DxCtrlSetFlavor, int32_t(2), kFull, kBare),
        scalar("BrightnessForStep", DxCtrlGetBrightnessForStep, DxCtrlSetBrightnessForStep, 42L, kFull, kBare),
        scalar("ContrastForStep", DxCtrlGetContrastForStep, DxCtrlSetContrastForStep, 70L, kFull, kBare),
        scalar("MaxCandela", DxCtrlGetMaxCandela, DxCtrlSetMaxCandela, 450.5, kFull, kBare),
        scalar("LuminanceWarning", DxCtrlGetLuminanceWarning, DxCtrlSetLuminanceWarning, int32_t(1), kFull, kBare),
        scalar("Clipping", DxCtrlGetClipping, DxCtrlSetClipping, true, kFull, kBare),
        scalar("HLGSystemGammaEnable", DxCtrlGetHLGSystemGammaEnable, DxCtrlSetHLGSystemGammaEnable, true, kFull, kBare),
        scalar("HLGSystemGammaClipping", DxCtrlGetHLGSystemGammaClipping, DxCtrlSetHLGSystemGammaClipping, true, kFull,
               kBare),
        scalar("BlackInsertion", DxCtrlGetBlackInsertion, DxCtrlSetBlackInsertion, int32_t(1), kFull, kBare),
        scalar("BackLightState", DxCtrlGetBackLightState, DxCtrlSetBackLightState, 0, kFull, kEvery),
        scalar("FlatfieldTCStatus", DxCtrlGetFlatfieldTCStatus, DxCtrlSetFlatfieldTCStatus, int32_t(2), kFull, kBare),
        scalar("FlatfieldPriority", DxCtrlGetFlatfieldPriority, DxCtrlSetFlatfieldPriority, int32_t(2), kFull, kBare),
        scalar("GlimmerSense", DxCtrlGetGlimmerSense, DxCtrlSetGlimmerSense, uint8_t(1), kFull, kBare),
        scalar("KeyLockState", DxCtrlGetKeyLockState, DxCtrlSetKeyLockState, DxCtrlKeyLockState(2), kBare, kEvery),
        scalar("TargetSelectionInputPort", DxCtrlGetTargetSelectionInputPort, DxCtrlSetTargetSelectionInputPort,
               DxCtrlInputPort(2), kFull, kBare),
        scalar("CalibrationExecutionTime", DxCtrlGetCalibrationExecutionTime, DxCtrlSetCalibrationExecutionTime,
               uint32_t(1234), kFull, kBare),
        scalar("CalibrationAlertTime", DxCtrlGetCalibrationAlertTime, DxCtrlSetCalibrationAlertTime, uint32_t(500),
               kFull, kBare),
        scalar("SelfCalibrationTargetColorMode", DxCtrlGetSelfCalibrationTargetColorMode,
               DxCtrlSetSelfCalibrationTargetColorMode, int32_t(3), kFull, kBare),
        scalar("SelfTargetEnable", DxCtrlGetSelfTargetEnable, DxCtrlSetSelfTargetEnable, uint16_t(0x8003), kFull, kBare),
        scalar("SelfTargetIndex", DxCtrlGetSelfTargetIndex, DxCtrlSetSelfTargetIndex, int32_t(2), kColour, kBare),
        scalar("SelfCalibrationControlColorMode", DxCtrlGetSelfCalibrationControlColorMode,
               +[](const char* s, const char* p, uint32_t v) { return DxCtrlSetSelfCalibrationControlColorMode(s, p, int32_t(v)); },
               uint32_t(2), kFull, kBare),
        scalar("ColorTemperatureIndex", DxCtrlGetColorTemperatureIndex, DxCtrlSetColorTemperatureIndex, DXC_CT_SRGB,
               kFull, kBare),
        scalar("ColorTemperature", DxCtrlGetColorTemperatureIndex,
               +[](const char* s, const char* p, int32_t k) { return DxCtrlSetColorTemperature(s, p, unsigned(k)); },
               int32_t(5000), kFull, kBare),
        scalar("GammaIndex", DxCtrlGetGammaIndex, DxCtrlSetGammaIndex, int32_t(DXC_GAMMA_SRGB), kFull, kBare),
        scalar("GamutIndex", DxCtrlGetGamutIndex, DxCtrlSetGamutIndex, int32_t(DXC_GAMUT_SRGB), kFull, kBare),
        scalar("HLGSystemGamma", DxCtrlGetHLGSystemGamma, DxCtrlSetHLGSystemGamma, int32_t(2), kFull, kBare),
        scalar("BrightnessForPercentage", DxCtrlGetBrightnessForPercentage, DxCtrlSetBrightnessForPercentage, 0.5,
               kFull, kBare),
        scalar("ContrastForPercentage", DxCtrlGetContrastForPercentage, DxCtrlSetContrastForPercentage, 0.25, kFull,
               kBare),
        scalar("PresetMode",
               +[](const char* s, const char* p, int32_t* v) {
                   // The struct is loaded with the caller's marker and copied back whatever the
                   // result, so on failure 123 travels in and out again. Starting from an empty
                   // struct would replace the marker and make a correct failure look like a
                   // changed output.
                   DxCtrlPresetMode m{*v};
                   int32_t r = DxCtrlGetPresetMode(s, p, &m);
                   *v = m.number;
                   return r;
               },
               +[](const char* s, const char* p, int32_t v) { return DxCtrlSetPresetMode(s, p, DxCtrlPresetMode{v}); },
               int32_t(32), kFull, kColour),
        scalar("CalibrationExecutionTimeForG5",
               +[](const char* s, const char* p, unsigned* v) {
                   // Getter and setter pass the same preset mode, 28, so the value 77 is read from
                   // the entry it was written to.
                   return DxCtrlGetCalibrationExecutionTimeForG5(s, p, DxCtrlPresetMode{28}, v);
               },
               +[](const char* s, const char* p, unsigned v) {
                   // The setter takes a signed value where the getter returns an unsigned one. The
                   // adapter keeps the case on unsigned and converts here; 77 is the same in both
                   // types.
                   return DxCtrlSetCalibrationExecutionTimeForG5(s, p, DxCtrlPresetMode{28}, int32_t(v));
               },
               77u, kFull, kBare),
        scalar("Gain", +[](const char* s, const char* p, uint32_t* v) { return DxCtrlGetGain(s, p, v, 1); },
               +[](const char* s, const char* p, uint32_t v) { return DxCtrlSetGain(s, p, int32_t(v), 1); }, 800u, kFull,
               kBare),
        scalar("6ColorsHue", +[](const char* s, const char* p, int32_t* v) { return DxCtrlGet6ColorsHue(s, p, v, 6); },
               +[](const char* s, const char* p, int32_t v) { return DxCtrlSet6ColorsHue(s, p, v, 6); }, int32_t(5),
               kColour, kBare),
        scalar("6ColorsSaturation",
               +[](const char* s, const char* p, int32_t* v) { return DxCtrlGet6ColorsSaturation(s, p, v, 0); },
               +[](const char* s, const char* p, int32_t v) { return DxCtrlSet6ColorsSaturation(s, p, v, 0); },
               int32_t(-5), kColour, kBare),

        setOnly("BrightRegulator", [](Mon m) { return DxCtrlSetBrightRegulator(m.s, m.p, 1); }, "BrightRegulator", 1,
                kFull, kBare),
        setOnly("XYZFormat", [](Mon m) { return DxCtrlSetXYZFormat(m.s, m.p, 1); }, "XYZFormat", 1, kFull, kBare),
        setOnly("ColorDisable", [](Mon m) { return DxCtrlSetColorDisable(m.s, m.p, 1); }, "ColorDisable", 1, kColour,
                kBare),
        setOnly("GammaTCStatus", [](Mon m) { return DxCtrlSetGammaTCStatus(m.s, m.p, 0); }, "GammaTCStatus", 0, kBare,
                kEvery),
        setOnly("FlatfieldBrightImproveSetting",
                [](Mon m) { return DxCtrlSetFlatfieldBrightImproveSetting(m.s, m.p, 0); },
                "FlatfieldBrightImproveSetting", 0, kFull, kBare),
        setOnly("TimeoutKeyLock", [](Mon m) { return DxCtrlSetTimeoutKeyLock(m.s, m.p, 120); }, "TimeoutKeyLock", 120,
                kFull, kBare),
        setOnly("GammaAdjustmentState", [](Mon m) { return DxCtrlSetGammaAdjustmentState(m.s, m.p, 1); },
                "GammaAdjustmentState", 1, kBare, kEvery),
        setOnly("Gamma", [](Mon m) { return DxCtrlSetGamma(m.s, m.p, 2.4); }, "Gamma", 2.4, kFull, kBare),
        setOnly("3DLUTEnable", [](Mon m) { return DxCtrlEnable3DLUT(m.s, m.p, 1); }, "3DLUTEnable", 1, kFull, kColour),
        setOnly("BlackLevel", [](Mon m) { return DxCtrlSetBlackLevel(m.s, m.p, 60, 3); }, "BlackLevel", 60, kFull, kBare,
                3),
        setOnly("DisableColor",
                [](Mon m) {
                    // Preset to a value other than the 4 being sent, so that an echo the call
                    // never wrote can be told from a correct one.
                    int8_t echo = 0;
                    int32_t r = DxCtrlDisableColor(m.s, m.p, 4, &echo);
                    // A successful call with the wrong echo is turned into a failure, which the
                    // test's assertion on `set` then reports. A call that failed by itself keeps
                    // its own code, and the echo is not looked at.
                    return r == 0 && echo != 4 ? DXC_E_FAILURE : r;
                },
                "DisableColor", 4, kBare, kEvery),

        getOnly("DimmerOut", DxCtrlGetDimmerOut, "DimmerOut", 321, kFull, kBare),
        getOnly("BackLightLightingTime", DxCtrlGetBackLightLightingTime, "BackLightLightingTime", 4321, kFull, kBare),
        getOnly("PowerSaveTime", DxCtrlGetPowerSaveTime, "PowerSaveTime", 15, kFull, kBare),
        getOnly("Power", DxCtrlGetPower, "Power", 0, kBare, kEvery),
        getOnly("FrontLUTPrecision", DxCtrlGetFrontLUTPrecision, "FrontLUTPrecision", 24, kFull, kColour),
        getOnly("ColorPatchBitDepth", DxCtrlGetColorPatchBitDepth, "ColorPatchBitDepth", 8, kFull, kBare),
        getOnly("InputPort", DxCtrlGetInputPort, "InputPort", 3, kBare, kEvery),
        getOnly("InputSignalMode", DxCtrlGetInputSignalMode, "InputSignalMode", 0, kBare, kEvery),
        getOnly("RangeExtension", DxCtrlGetRangeExtension, "RangeExtension", 3, kFull, kBare),
        getOnly("RangeExtensionSetting", DxCtrlGetRangeExtensionSetting, "RangeExtensionSetting", 2, kFull, kBare),
        getOnly("SelfCalibrationAgingTime", DxCtrlGetSelfCalibrationAgingTime, "SelfCalibrationAgingTime", 9, kFull,
                kBare),
        getOnly("SelfCalibrationElapsedTime", DxCtrlGetSelfCalibrationElapsedTime, "SelfCalibrationElapsedTime", 11,
                kFull, kBare),
        getOnly("SelfCalibrationState", DxCtrlGetSelfCalibrationState, "SelfCalibrationState", 0, kFull, kBare),
        getOnly("CurrentCalibrationPM",
                +[](const char* s, const char* p, int32_t* v) {
                    // Same round trip as in the PresetMode case: the marker goes in through the
                    // struct and comes out again if the library leaves it alone.
                    DxCtrlPresetMode m{*v};
                    int32_t r = DxCtrlGetCurrentCalibrationPM(s, p, &m);
                    *v = m.number;
                    return r;
                },
                "CurrentCalibrationPM", 29, kFull, kBare),
        getOnly("KeyPushCount", +[](const char* s, const char* p, int32_t* v) { return DxCtrlGetKeyPushCount(s, p, 0, v); },
                "KeyPushCount", 8, kFull, kBare),
        getOnly("Temperature",
                +[](const char* s, const char* p, double* v) { return DxCtrlGetTemperature(s, p, 0, v); }, "Temperature",
                41.5, kFull, kBare),

        record<DxCtrlSelfCalibrationTargetV3>("SelfCalibrationTargetV3", DxCtrlGetSelfCalibrationTargetV3,
                                              DxCtrlSetSelfCalibrationTargetV3,
                                              [](auto& r) {
                                                  // Integer and double fields are both set, so a
                                                  // member that is dropped or lands at another offset
                                                  // alters the hex dump.
                                                  r.active = 1;
                                                  r.targetID = 61000;
                                                  r.luminance = 120;
                                                  r.white.x = 0.3127;
                                                  r.colorTemperature = DXC_CT_USER;
                                                  r.gammaIndex = 255;
                                              },
                                              kColour, kBare),
        record<DxCtrlSelfCalibrationResultV4>("SelfCalibrationResultV4", DxCtrlGetSelfCalibrationResultV4,
                                              DxCtrlSetSelfCalibrationResultV4,
                                              [](auto& r) {
                                                  r.error = 0xFFFF;
                                                  r.black.Y = 0.2;
                                                  r.targetGammaIndex = 255;
                                              },
                                              kColour, kBare),
        record<DxCtrlSelfCalibrationResultSetting>("SelfCalibrationResultSetting", DxCtrlGetSelfCalibrationResultSetting,
                                                   DxCtrlSetSelfCalibrationResultSetting,
                                                   [](auto& r) {
                                                       r.brightness = 40;
                                                       r.gainMatrix[4] = 0.97;
                                                   },
                                                   kColour, kBare),
        record<DxCtrlSelfCorrectionTarget>("SelfCorrectionTarget", DxCtrlGetSelfCorrectionTarget,
                                           DxCtrlSetSelfCorrectionTarget,
                                           [](auto& r) {
                                               r.active = 1;
                                               // The target ID and Q are multi-byte numbers whose
                                               // bytes differ from one another, so a change of byte
                                               // order or width on the way through the store would
                                               // show.
                                               r.targetID = 60000;
                                               r.Q = 1200000;
                                           },
                                           kFull, kBare),
        record<DxCtrlSelfCalibrationTargetLegacy>("SelfCalibrationTarget", DxCtrlGetSelfCalibrationTarget,
                                                  DxCtrlSetSelfCalibrationTarget,
                                                  [](auto& r) {
                                                      r.a = 1;
                                                      r.colour1.x = 0.31;
                                                      r.e = 7;
                                                  },
                                                  kColour, kFull),
        record<DxCtrlSelfCalibrationScheduleV2>("SelfCalibrationScheduleV2", DxCtrlGetSelfCalibrationScheduleV2,
                                                DxCtrlSetSelfCalibrationScheduleV2,
                                                [](auto& r) {
                                                    r.timing = 0; // off, so no run falls due during the test
                                                    r.kind = 33;
                                                    r.week = 2;
                                                    r.weekday = 3;
                                                    r.hour = 9;
                                                },
                                                kFull, kColour),
        record<DxCtrlSelfCalibrationSchedule>("SelfCalibrationSchedule", DxCtrlGetSelfCalibrationSchedule,
                                              DxCtrlSetSelfCalibrationSchedule,
                                              [](auto& r) {
                                                  // Only the first two elements of `fields` are given
                                                  // values; the rest keep their initial state and are
                                                  // compared as well, since the dump covers the entire
                                                  // record.
                                                  r.kind = 1;
                                                  r.fields[0] = 2;
                                                  r.fields[1] = 3;
                                              },
                                              kColour, kBare),
        record<DxCtrlSelfCalibrationClockTime>("SelfCalibrationResultTime", DxCtrlGetSelfCalibrationResultTime,
                                               DxCtrlSetSelfCalibrationResultTime,
                                               [](auto& r) { r = {2026, 3, 4, 5, 6}; }, kFull, kBare),
        record<DxCtrlSelfCalibrationClockTime>("SelfCalibrationClockTime", DxCtrlGetSelfCalibrationClockTime,
                                               DxCtrlSetSelfCalibrationClockTime,
                                               [](auto& r) { r = {2027, 7, 8, 9, 10}; }, kFull, kBare),

        table("ColorMatrix", 9,
              [](Mon m, const std::vector<double>& v) { return DxCtrlSetColorMatrix(m.s, m.p, 1, v.data()); },
              [](Mon m, std::vector<double>& v) { return DxCtrlGetColorMatrix(m.s, m.p, 1, v.data()); },
              [](std::size_t i) { return i % 4 == 0 ? 0.95 : 0.01 * double(i); }, kFull, kBare),
        table("ColorMatrixDirect", 9,
              [](Mon m, const std::vector<double>& v) {
                  // The test values are whole numbers that fit int16_t: 1000 at positions 0, 4 and
                  // 8, the diagonal of a row-major 3x3 matrix, and -3 * i elsewhere, down to -21
                  // at position 7. The casts therefore lose nothing and the exact comparison
                  // holds.
                  int16_t raw[9];
                  for (int i = 0; i < 9; ++i)
                      raw[i] = int16_t(v[std::size_t(i)]);
                  return DxCtrlSetColorMatrixDirect(m.s, m.p, 0, raw);
              },
              [](Mon m, std::vector<double>& v) {
                  int16_t raw[9] = {};
                  int32_t r = DxCtrlGetColorMatrixDirect(m.s, m.p, 0, raw);
                  // Only a successful read reaches `v`; after a failure it still holds the -7
                  // marks that the untouched text was made from.
                  if (r == 0)
                      for (int i = 0; i < 9; ++i)
                          v[std::size_t(i)] = raw[i];
                  return r;
              },
              [](std::size_t i) { return i % 4 == 0 ? 1000.0 : -3.0 * double(i); }, kColour, kBare),
        table("LUT", 256,
              [](Mon m, const std::vector<double>& v) { return DxCtrlSetLUT(m.s, m.p, 2, v.data(), nullptr); },
              [](Mon m, std::vector<double>& v) { return DxCtrlGetLUT(m.s, m.p, 2, v.data(), nullptr); },
              [](std::size_t i) { return double(i) / 300.0; }, kFull, kBare),
        table("LUT10bit", 3 * 1024,
              [](Mon m, const std::vector<double>& v) {
                  // The single vector of 3072 values is split into three tables of 1024, starting
                  // at 0, 1024 and 2048. The generator uses i % 1024, so each table gets the same
                  // ramp from 0 up to 1023 / 1100, about 0.93. The getter must use the same three
                  // offsets.
                  return DxCtrlSetLUT10bit(m.s, m.p, v.data(), v.data() + 1024, v.data() + 2048);
              },
              [](Mon m, std::vector<double>& v) {
                  return DxCtrlGetLUT10bit(m.s, m.p, v.data(), v.data() + 1024, v.data() + 2048);
              },
              [](std::size_t i) { return double(i % 1024) / 1100.0; }, kColour, kBare),
        table("FrontLUT", 3 * 1024,
              [](Mon m, const std::vector<double>& v) {
                  // The 10 and the 1024 are repeated in the getter and have to stay equal there.
                  // The length given is that of one table, not of the whole vector; here each ramp
                  // runs from 0 to 0.5.
                  return DxCtrlSetFrontLUT(m.s, m.p, 10, v.data(), v.data() + 1024, v.data() + 2048, 1024);
              },
              [](Mon m, std::vector<double>& v) {
                  return DxCtrlGetFrontLUT(m.s, m.p, 10, v.data(), v.data() + 1024, v.data() + 2048, 1024);
              },
              [](std::size_t i) { return double(i % 1024) / 1023.0 * 0.5; }, kFull, kColour),
        table("3DLUTDirect", 9 * 9 * 9 * 3,
              [](Mon m, const std::vector<double>& v) {
                  // 9 * 9 * 9 * 3 is 2187 numbers, packed as 729 entries of three. The generator's
                  // (i * 97) % 65536 stays within uint16_t: 675 gives 65475 and 676 wraps to 36.
                  // Because 97 is odd, no two of the 2187 values are equal, so swapped channels or
                  // misplaced entries are detected.
                  std::vector<DXC_3DLUT_VALUE_DIRECT> e(v.size() / 3);
                  for (std::size_t i = 0; i < e.size(); ++i)
                      e[i] = {uint16_t(v[3 * i]), uint16_t(v[3 * i + 1]), uint16_t(v[3 * i + 2])};
                  return DxCtrlSet3DLUTDirect(m.s, m.p, e.data(), 9);
              },
              [](Mon m, std::vector<double>& v) {
                  std::vector<DXC_3DLUT_VALUE_DIRECT> e(v.size() / 3);
                  int32_t r = DxCtrlGet3DLUTDirect(m.s, m.p, e.data(), 9);
                  if (r == 0)
                      for (std::size_t i = 0; i < e.size(); ++i) {
                          // Undoes the packing done by the setter: entry i goes to positions 3i,
                          // 3i + 1 and 3i + 2. This order must mirror the one used to build the
                          // entries.
                          v[3 * i] = e[i].R;
                          v[3 * i + 1] = e[i].G;
                          v[3 * i + 2] = e[i].B;
                      }
                  return r;
              },
              [](std::size_t i) { return double((i * 97) % 65536); }, kFull, kColour),
        table("MediaEmuSelection", 2,
              [](Mon m, const std::vector<double>& v) {
                  return DxCtrlSetMediaEmuSelection(m.s, m.p, int32_t(v[0]), int32_t(v[1]));
              },
              [](Mon m, std::vector<double>& v) {
                  // These presets match the marks of table(), because both values are copied back
                  // without looking at the result. A failing call that wrote either one would
                  // change the text.
                  int32_t a = -7, b = -7;
                  int32_t r = DxCtrlGetMediaEmuSelection(m.s, m.p, &a, &b);
                  v = {double(a), double(b)};
                  return r;
              },
              [](std::size_t i) { return i == 0 ? 3.0 : 128.0; }, kFull, kBare),
        table("MediaEmuEnable", 2,
              [](Mon m, const std::vector<double>& v) { return DxCtrlSetMediaEmuEnable(m.s, m.p, v[0] != 0, v[1] != 0); },
              [](Mon m, std::vector<double>& v) {
                  // A bool cannot hold the -7 mark, so `v` is replaced only after success. The
                  // second expected value is false, so a successful call that forgot to write `b`
                  // would show 1 where 0 is expected.
                  bool a = true, b = true;
                  int32_t r = DxCtrlGetMediaEmuEnable(m.s, m.p, &a, &b);
                  if (r == 0)
                      v = {double(a), double(b)};
                  return r;
              },
              [](std::size_t i) { return i == 0 ? 1.0 : 0.0; }, kFull, kBare),
        table("SystemChromaticity", 8,
              [](Mon m, const std::vector<double>& v) {
                  PrimaryColours pc{};
                  // The pointer array fixes the order red, green, blue, white, with x before y, so
                  // v[0] is red.x and v[7] is white.y. The getter below repeats the same order.
                  // The eight values climb from 0.05 to 0.61 in steps of 0.08, so exchanged
                  // coordinates are noticed.
                  colour* e[] = {&pc.red, &pc.green, &pc.blue, &pc.white};
                  for (int i = 0; i < 4; ++i) {
                      e[i]->x = v[2 * std::size_t(i)];
                      e[i]->y = v[2 * std::size_t(i) + 1];
                  }
                  return DxCtrlSetSystemChromaticity(m.s, m.p, pc);
              },
              [](Mon m, std::vector<double>& v) {
                  PrimaryColours pc{};
                  int32_t r = DxCtrlGetSystemChromaticity(m.s, m.p, &pc);
                  const colour* e[] = {&pc.red, &pc.green, &pc.blue, &pc.white};
                  if (r == 0)
                      for (int i = 0; i < 4; ++i) {
                          v[2 * std::size_t(i)] = e[i]->x;
                          v[2 * std::size_t(i) + 1] = e[i]->y;
                      }
                  return r;
              },
              [](std::size_t i) { return 0.05 + 0.08 * double(i); }, kColour, kBare),
        table("SixColorsAllHue2", 6,
              [](Mon m, const std::vector<double>& v) {
                  // All six colours are written by one call and read back one at a time, which
                  // ties the combined setter to the individual getters. The values are -8, -5, -2,
                  // 1, 4 and 7, so a mix-up of two colours shows.
                  return DxCtrlSet6ColorsAllHue2(m.s, m.p, {long(v[0]), long(v[1]), long(v[2]), long(v[3]), long(v[4]), long(v[5])});
              },
              [](Mon m, std::vector<double>& v) {
                  // The getters are listed in the order of the setter's arguments; the position in
                  // this array decides which element of `v` a colour fills.
                  ColourGet g[] = {DxCtrlGetRedHue2, DxCtrlGetGreenHue2, DxCtrlGetBlueHue2,
                                   DxCtrlGetCyanHue2, DxCtrlGetMagentaHue2, DxCtrlGetYellowHue2};
                  for (int i = 0; i < 6; ++i) {
                      int32_t x = -7;
                      // Stops at the first colour that fails. On a model without the family that
                      // is red, before anything has been stored, so `v` still holds only marks.
                      if (int32_t r = g[i](m.s, m.p, &x); r != 0)
                          return r;
                      v[std::size_t(i)] = x;
                  }
                  return DXC_OK;
              },
              [](std::size_t i) { return double(i) * 3 - 8; }, kFull, kBare),
        table("SixColorsAllSaturation2", 6,
              [](Mon m, const std::vector<double>& v) {
                  return DxCtrlSet6ColorsAllSaturation2(m.s, m.p, {long(v[0]), long(v[1]), long(v[2]), long(v[3]), long(v[4]), long(v[5])});
              },
              [](Mon m, std::vector<double>& v) {
                  auto state = twqz::sim::World::current()->monitor(m.s, m.p);
                  if (!state->has("Saturation2"))
                      return DXC_E_FAILURE;
                  // Takes the store's entire list, length included, so a setter that stored more
                  // or fewer than six numbers would fail the comparison. Going to the store checks
                  // what the combined setter wrote without involving the per-colour getters, which
                  // have cases of their own further down.
                  v = state->get("Saturation2");
                  return DXC_OK;
              },
              [](std::size_t i) { return 10.0 - double(i); }, kFull, kBare),
        table("SixColorsAllLightness", 6,
              [](Mon m, const std::vector<double>& v) {
                  return DxCtrlSet6ColorsAllLightness(m.s, m.p, {long(v[0]), long(v[1]), long(v[2]), long(v[3]), long(v[4]), long(v[5])});
              },
              [](Mon m, std::vector<double>& v) {
                  auto state = twqz::sim::World::current()->monitor(m.s, m.p);
                  if (!state->has("Lightness"))
                      return DXC_E_FAILURE;
                  // As for saturation, the store's list replaces `v` whole. The values run from -2
                  // to 3, covering negative numbers and zero.
                  v = state->get("Lightness");
                  return DXC_OK;
              },
              [](std::size_t i) { return double(i) - 2; }, kFull, kColour),
        table("SelfTargetPairing", 4,
              [](Mon m, const std::vector<double>& v) {
                  // The third value is 4294967295, the largest a uint32_t can hold. A double
                  // represents every integer up to 2^53 exactly, so passing it through the vector
                  // costs nothing.
                  uint32_t l[4];
                  for (int i = 0; i < 4; ++i)
                      l[i] = uint32_t(v[std::size_t(i)]);
                  return DxCtrlSetSelfTargetPairing(m.s, m.p, l, 4);
              },
              [](Mon m, std::vector<double>& v) {
                  uint32_t l[4] = {7, 7, 7, 7};
                  int32_t r = DxCtrlGetSelfTargetPairing(m.s, m.p, l, 4);
                  if (r == 0)
                      for (int i = 0; i < 4; ++i)
                          v[std::size_t(i)] = l[i];
                  return r;
              },
              [](std::size_t i) { return i == 2 ? 4294967295.0 : double(i); }, kColour, kBare),
        table("EnableSelfCalibrationMode", 16,
              [](Mon m, const std::vector<double>& v) {
                  // Just the first and last of the 16 flags are set, so a copy that is one element
                  // short or shifted by one gives a different row.
                  signed char f[16];
                  for (int i = 0; i < 16; ++i)
                      f[i] = static_cast<signed char>(v[std::size_t(i)]);
                  return DxCtrlSetEnableSelfCalibrationMode(m.s, m.p, f, 16);
              },
              [](Mon m, std::vector<double>& v) {
                  signed char f[16];
                  // memset stores -7 as the byte 0xF9, which reads back as -7 in a signed char.
                  // That equals the table's mark, and the flags are copied out below regardless of
                  // the result.
                  std::memset(f, -7, sizeof f);
                  int32_t r = DxCtrlGetEnableSelfCalibrationMode(m.s, m.p, f, 16);
                  for (int i = 0; i < 16; ++i)
                      v[std::size_t(i)] = f[i];
                  return r;
              },
              [](std::size_t i) { return i == 0 || i == 15 ? 1.0 : 0.0; }, kFull, kBare),
        table("SelfIndex", 2,
              [](Mon m, const std::vector<double>& v) {
                  return DxCtrlSetSelfIndex(m.s, m.p, DxCtrlPresetMode{int32_t(v[0])}, int(v[1]));
              },
              [](Mon m, std::vector<double>& v) {
                  // Both outputs start at the table's mark and are always copied back, so a
                  // failing call has to leave the preset number and the sub-index alone.
                  DxCtrlPresetMode pm{-7};
                  int sub = -7;
                  int32_t r = DxCtrlGetSelfIndex(m.s, m.p, &pm, &sub);
                  v = {double(pm.number), double(sub)};
                  return r;
              },
              [](std::size_t i) { return i == 0 ? 29.0 : 2.0; }, kFull, kBare),
        table("ModeSkip", 3 * 13,
              [](Mon m, const std::vector<double>& v) {
                  std::vector<signed char> cells(v.begin(), v.end());
                  // The library takes an array of row pointers, and these point into one block of
                  // 39 cells at offsets 0, 13 and 26. `cells` must therefore stay alive and keep
                  // its size until the call returns. Setting every fifth cell makes the rows
                  // differ: row 0 has columns 0, 5 and 10 set, row 1 has 2, 7 and 12, row 2 has 4
                  // and 9.
                  signed char* rows[3] = {cells.data(), cells.data() + 13, cells.data() + 26};
                  return DxCtrlSetModeSkipAll(m.s, m.p, rows, 3, 13);
              },
              [](Mon m, std::vector<double>& v) {
                  // 39 is 3 * 13 and has to follow the table's size; the cells are copied back
                  // whatever the result, so their preset is the table's mark.
                  std::vector<signed char> cells(39, -7);
                  signed char* rows[3] = {cells.data(), cells.data() + 13, cells.data() + 26};
                  int32_t r = DxCtrlGetModeSkipAll(m.s, m.p, rows, 3, 13);
                  v.assign(cells.begin(), cells.end());
                  return r;
              },
              [](std::size_t i) { return i % 5 == 0 ? 1.0 : 0.0; }, kFull, kEvery),
    };

    // The per-colour accessors of the second-generation controls.
    struct ColourAccessor {
        const char* name;
        ColourGet get;
        ColourSet set;
        // The one thing besides name and functions that varies: hue and saturation are tried for
        // failure on kBare, lightness on kColour. All of them succeed on kFull.
        Mon off;
    } colours[] = {
        {"RedHue2", DxCtrlGetRedHue2, DxCtrlSetRedHue2, kBare},
        {"GreenHue2", DxCtrlGetGreenHue2, DxCtrlSetGreenHue2, kBare},
        {"BlueHue2", DxCtrlGetBlueHue2, DxCtrlSetBlueHue2, kBare},
        {"CyanHue2", DxCtrlGetCyanHue2, DxCtrlSetCyanHue2, kBare},
        {"MagentaHue2", DxCtrlGetMagentaHue2, DxCtrlSetMagentaHue2, kBare},
        {"YellowHue2", DxCtrlGetYellowHue2, DxCtrlSetYellowHue2, kBare},
        {"RedSaturation2", DxCtrlGetRedSaturation2, DxCtrlSetRedSaturation2, kBare},
        {"GreenSaturation2", DxCtrlGetGreenSaturation2, DxCtrlSetGreenSaturation2, kBare},
        {"BlueSaturation2", DxCtrlGetBlueSaturation2, DxCtrlSetBlueSaturation2, kBare},
        {"CyanSaturation2", DxCtrlGetCyanSaturation2, DxCtrlSetCyanSaturation2, kBare},
        {"MagentaSaturation2", DxCtrlGetMagentaSaturation2, DxCtrlSetMagentaSaturation2, kBare},
        {"YellowSaturation2", DxCtrlGetYellowSaturation2, DxCtrlSetYellowSaturation2, kBare},
        {"RedLightness", DxCtrlGetRedLightness, DxCtrlSetRedLightness, kColour},
        {"GreenLightness", DxCtrlGetGreenLightness, DxCtrlSetGreenLightness, kColour},
        {"BlueLightness", DxCtrlGetBlueLightness, DxCtrlSetBlueLightness, kColour},
        {"CyanLightness", DxCtrlGetCyanLightness, DxCtrlSetCyanLightness, kColour},
        {"MagentaLightness", DxCtrlGetMagentaLightness, DxCtrlSetMagentaLightness, kColour},
        {"YellowLightness", DxCtrlGetYellowLightness, DxCtrlSetYellowLightness, kColour},
    };
    // Each accessor gets its own number, from -20 for RedHue2 to -3 for YellowLightness. A getter
    // that read a neighbouring colour's entry would then show that colour's number: GreenHue2
    // expects -19 while red still holds -20.
    int32_t v = -20;
    for (const auto& c : colours)
        t.push_back(scalar(c.name, c.get, c.set, v++, kFull, c.off));

    // Records and lists the monitor fills and the library only reads.
    t.push_back(getOnlyRecord<DxCtrlSelfCalibrationResultLegacy>(
        "SelfCalibrationResult", [](Mon m, auto* r) { return DxCtrlGetSelfCalibrationResult(m.s, m.p, r); },
        "SelfCalibrationResult", 0, kColour, kFull));
    // As with record(), the type is named explicitly, because the lambda's auto* parameter offers
    // nothing to deduce it from.
    t.push_back(getOnlyRecord<DxCtrlSelfCorrectionResult>(
        "SelfCorrectionResult", [](Mon m, auto* r) { return DxCtrlGetSelfCorrectionResult(m.s, m.p, r); },
        "SelfCorrectionResult", 0, kFull, kBare));
    t.push_back(getOnlyRecord<DxCtrlSelfCorrectionTarget>(
        "StandardModeSelfCorrectionTargetFactory",
        [](Mon m, auto* r) { return DxCtrlGetStandardModeSelfCorrectionTargetFactory(m.s, m.p, r); },
        "StandardModeSelfCorrectionTargetFactory", 0, kFull, kColour));
    t.push_back(getOnlyRecord<DxCtrlSignalInfoFrame>(
        "SignalInfoFrame", [](Mon m, auto* r) { return DxCtrlGetSignalInfoFrame(m.s, m.p, r); }, "SignalInfoFrame", 0,
        kFull, kBare));
    // The 4 in the call and the 4 given as the index are the same choice written twice; changing
    // one alone would read an entry the pattern was not stored in.
    t.push_back(getOnlyRecord<DxCtrlSupportedFeatureRecord>(
        "SupportedFeature", [](Mon m, auto* r) { return DxCtrlGetSupportedFeature(m.s, m.p, 4, r); },
        "SupportedFeature", 4, kBare, kEvery));
    // Here the shared number is 32, passed to the library and used as the store index.
    t.push_back(getOnlyRecord<DxCtrlPMInformation>(
        "PMInformation", [](Mon m, auto* r) { return DxCtrlGetPMInformation(m.s, m.p, 32, r); }, "PMInformation", 32,
        kFull, kColour));
    t.push_back(getOnlyNumbers(
        "FirmwareVersion", "FirmwareVersion", 0, {10005, 10003, 20001},
        [](Mon m, std::vector<double>& v) {
            // The fields are read in store order: 10005 is expected in `system`, 10003 in
            // `controller` and 20001 in `dp`. The three numbers differ, so a swapped pair is
            // caught.
            DxCtrlFirmwareVersion f{7, 7, 7};
            int32_t r = DxCtrlGetFirmwareVersion(m.s, m.p, &f);
            if (r == 0)
                v = {double(f.system), double(f.controller), double(f.dp)};
            return r;
        },
        kFull, kBare));
    t.push_back(getOnlyNumbers(
        "SensorMeasurementRect", "SensorMeasurementRect", 0, {10, 20, 30, 40},
        [](Mon m, std::vector<double>& v) {
            DxCtrlSensorMeasurementRect rc{7, 7, 7, 7};
            int32_t r = DxCtrlGetSensorMeasurementRect(m.s, m.p, &rc);
            if (r == 0)
                v = {double(rc.x), double(rc.y), double(rc.width), double(rc.height)};
            return r;
        },
        kFull, kBare));
    t.push_back(getOnlyNumbers(
        "SensorMeasurementPosition", "SensorMeasurementPosition", 0, {3700, 60},
        [](Mon m, std::vector<double>& v) {
            int x = -7, y = -7;
            int32_t r = DxCtrlGetSensorMeasurementPosition(m.s, m.p, &x, &y, 1);
            if (r == 0)
                v = {double(x), double(y)};
            return r;
        },
        kFull, kBare));
    t.push_back(getOnlyNumbers(
        "UsageTime", "UsageTime", 0, {2500, -3},
        [](Mon m, std::vector<double>& v) {
            // The second stored number is negative, so this case also checks that `other` keeps
            // its sign on the way out.
            DxCtrlUsageTime u{};
            int32_t r = DxCtrlGetUsageTime(m.s, m.p, &u);
            if (r == 0)
                v = {double(u.hours), double(u.other)};
            return r;
        },
        kBare, kEvery));
    t.push_back(getOnlyNumbers(
        "UsageTimeEachBrightness", "UsageTimeEachBrightness", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        [](Mon m, std::vector<double>& v) {
            // Left without preset values, so it may be read only after the call has succeeded;
            // otherwise `v` keeps its marks.
            int32_t times[10];
            int32_t r = DxCtrlFSGetUsageTimeEachBrightness(m.s, m.p, times);
            if (r == 0)
                v.assign(times, times + 10);
            return r;
        },
        kFull, kBare));
    t.push_back(getOnlyNumbers(
        "SignalResolution", "SignalResolution", 2, {1280, 720},
        [](Mon m, std::vector<double>& v) {
            // The resolution is stored at index 2 and asked for with 2. The width is expected
            // first and the height second, 1280 and then 720.
            int32_t w = -7, h = -7;
            int32_t r = DxCtrlGetSignalResolution(m.s, m.p, 2, &w, &h);
            if (r == 0)
                v = {double(w), double(h)};
            return r;
        },
        kBare, kEvery));
    t.push_back(getOnlyNumbers(
        "InputPorts", "InputPorts", 0, {4, 50, 7},
        [](Mon m, std::vector<double>& v) {
            DxCtrlInputPort ports[3] = {-7, -7, -7};
            // Checks the count function against the same stored list before the list itself is
            // fetched. A wrong count becomes a failure, which the test reports as a failed read.
            // The 3 must follow the number of stored values, as must the size of `ports`.
            if (DxCtrlGetSupportedInputPortCount(m.s, m.p) != 3)
                return DXC_E_FAILURE;
            int32_t r = DxCtrlGetInputPorts(m.s, m.p, ports, 3);
            v.assign(ports, ports + 3);
            return r;
        },
        kBare, kEvery));
    t.push_back(getOnlyNumbers(
        "CandelaOSDRangeHDR", "CandelaOSDRangeHDR", 0, {200, 400, 1000},
        [](Mon m, std::vector<double>& v) {
            // A monitor that reports any other count ends the read here, with `v` still holding
            // its marks, so the failing half need not get as far as the list call.
            if (DxCtrlGetCandelaOSDRangeHDRCount(m.s, m.p) != 3)
                return DXC_E_FAILURE;
            double out[3] = {-7, -7, -7};
            int32_t r = DxCtrlGetCandelaOSDRangeHDR(m.s, m.p, out, 3);
            v.assign(out, out + 3);
            return r;
        },
        kFull, kBare));
    // The case name differs from the store family, which is plain AmbientLight; the second
    // argument is the one that selects the data.
    t.push_back(getOnlyNumbers(
        "SelfCalibrationResultAmbientLight", "AmbientLight", 0, {12, 1, 2, 3, 0.3, 0.4},
        [](Mon m, std::vector<double>& v) {
            double lux = -7;
            colour c{};
            int32_t r = DxCtrlGetSelfCalibrationResultAmbientLight(m.s, m.p, &lux, &c);
            // The stored order is lux first, then X, Y, Z, then x, y: 12 goes to `lux`, 1 to 3 to
            // the capitals, and 0.3 and 0.4 to the lower-case pair.
            if (r == 0)
                v = {lux, c.X, c.Y, c.Z, c.x, c.y};
            return r;
        },
        kFull, kBare));
    // Wraps a plain array so that getOnlyRecord can copy it and take its size. That size is 13
    // bytes, and the pattern runs from 1 to 85, which fits a signed char without turning negative.
    struct SkipRow {
        signed char flags[13];
    };
    // Shares the ModeSkip family with the table case above but stores and reads just the row at
    // index 1, through the single-port getter.
    t.push_back(getOnlyRecord<SkipRow>(
        "ModeSkipAtPort", [](Mon m, SkipRow* r) { return DxCtrlGetModeSkipAtPort(m.s, m.p, 1, r->flags, 13); },
        "ModeSkip", 1, kFull, kEvery));
    return t;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ValueFamiliesTest : public DxcFixture {};

} // namespace

TEST_F(ValueFamiliesTest, EveryFamilyRoundTripsWhereTheModelHasItAndFailsWhereNot)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // The write must succeed before the read means anything, so these two are fatal. ASSERT_EQ
        // returns from the test body, which means that a failure here also ends the run for the
        // cases that follow.
        ASSERT_EQ(c.set(c.on), DXC_OK);
        std::string shown;
        ASSERT_EQ(c.get(c.on, shown), DXC_OK);
        EXPECT_EQ(shown, c.expected);
        // Covers kEvery: with no model lacking the family there is nothing to fail on.
        if (!c.off.s)
            continue;
        // The checks on this half are not fatal, so a family that wrongly succeeds is reported and
        // the remaining cases still run.
        EXPECT_EQ(c.set(c.off), DXC_E_FAILURE);
        // Resets the text left by the successful read. Getters that return before showing anything
        // leave it as it is, while the others overwrite it with their marker output; in both cases
        // equality below means that the failing call wrote nothing.
        shown = c.untouched;
        EXPECT_EQ(c.get(c.off, shown), DXC_E_FAILURE);
        EXPECT_EQ(shown, c.untouched) << "output changed by a failing call";
    }
}
