// Exported functions: the monitor's self-calibration and self-correction, its slots and V5 objects.
#include "ExportedCall.h"
#include "SelfCalObjects.h"
#include "ValueAccess.h"

#include <algorithm>
#include <cstring>

using namespace twqz::dxc;

namespace {

// Implements the C entry points through which a caller reads and changes a monitor's
// self-calibration: schedule, clock, lock, slot selection, flags, ambient light and the V5
// objects. The work runs as a lambda under ExportedCall, which supplies a CallContext whose c.m()
// is the monitor, and the code here refuses a request by throwing DxcError with a DXC_E code. The
// V5 objects live in the shared SelfCalObjects store and are reached by handle plus kind. A caller
// gets a handle from a create or current call, edits fields without naming a monitor, stores the
// object into the selected slot, then releases it. The slot is chosen beforehand through SelfIndex
// or SelfTargetIndex. Most of the V5 field functions are generated from the macro tables.
const std::vector<int32_t> kScheduleTypes = {17, 31, 32, 33, 50, 51, 52, 53};

// Compares the key with the list the monitor gives at this moment. The index setters ask this
// before they write a selection, so a refused index leaves the old selection in place.
bool isSlot(CallContext& c, const std::string& key)
{
    auto keys = c.m().slotKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Gives the clock as the raw bytes of the struct, in its memory layout. clockOf does the reverse,
// so a change to the struct's fields or their order changes what both of them mean.
std::vector<std::uint8_t> clockBytes(const DxCtrlSelfCalibrationClockTime& t)
{
    std::vector<std::uint8_t> b(sizeof t);
    std::memcpy(b.data(), &t, sizeof t);
    return b;
}

// On a preset-mode monitor a colour-mode target index names the preset slot whose enable bit it is:
// targets 0 to 4 the self indices of preset 28, targets 5 to 9 those of preset 29.
constexpr long kTargetsPerPreset = 5;

// Turns a flat target index into a preset and sub index pair and writes it to SelfIndex. Index 7
// is not below 5, so it takes DXC_PRESET_CAL2 with sub 7 % 5 = 2; index 3 takes DXC_PRESET_CAL1
// with sub 3. Index -1 skips the arithmetic and keeps the pair -1, 0. The caller stores the flat
// index itself afterwards.
void selectTargetOfPresetMonitor(CallContext& c, int32_t index)
{
    long preset = -1;
    long sub = 0;
    if (index != -1) {
        // The bound has to come before the split: index 12 would otherwise fold onto
        // DXC_PRESET_CAL2 with sub 2, the same pair as index 7.
        if (index < 0 || index >= c.m().fact("selfTargets"))
            throw DxcError(DXC_E_ARGUMENT, "no self-calibration slot there");
        preset = index < kTargetsPerPreset ? DXC_PRESET_CAL1 : DXC_PRESET_CAL2;
        sub = index % kTargetsPerPreset;
    }
    // Being below the target count does not prove that the monitor has the slot, and -1 has
    // skipped the range check, so the resulting pair is looked up as well.
    if (!isSlot(c, c.m().slotKeyForPreset(preset, sub)))
        throw DxcError(DXC_E_ARGUMENT, "no self-calibration slot there");
    c.m().set("SelfIndex", {double(preset), double(sub)});
}

// Copies sizeof t bytes out of a six-byte array, so the struct must not grow beyond six bytes or
// the copy would read past the array.
DxCtrlSelfCalibrationClockTime clockOf(const std::array<std::uint8_t, 6>& r)
{
    DxCtrlSelfCalibrationClockTime t;
    std::memcpy(&t, r.data(), sizeof t);
    return t;
}

// Expects the order X, Y, Z, x, y. A vector with fewer than five values makes at() throw
// std::out_of_range, possibly after some members are already set, which is why the callers fill a
// local copy and assign it at the end. Other members of the colour, if it has any, keep their
// values.
void fillColour(colour& c, const std::vector<double>& v)
{
    c.X = v.at(0);
    c.Y = v.at(1);
    c.Z = v.at(2);
    c.x = v.at(3);
    c.y = v.at(4);
}

// Must list the values in the order fillColour reads them, because a colour written by a setter
// comes back through fillColour in the getter.
std::vector<double> colourNumbers(const colour& c) { return {c.X, c.Y, c.Z, c.x, c.y}; }

// Handle calls: a failure or an injected fault answers null.
template <typename H, typename Body>
H handleCall(const char* fn, const char* s, const char* p, Body&& body)
{
    // ExportedCall::value carries a number, so the pointer travels as an intptr_t and is cast back
    // to the handle type here. That integer type is wide enough to hold a pointer without loss.
    return reinterpret_cast<H>(ExportedCall::value(
        fn, s, p, {0, false, true}, [&](CallContext& c) { return reinterpret_cast<std::intptr_t>(body(c)); }));
}

// Drops the handle's type and constness because SelfCalObjects takes a plain void*. The type no
// longer says what the object is after this, so callers pass the matching SelfCalKind beside it.
void* objectOf(const void* h) { return const_cast<void*>(h); }

// Reads a one-number field. The store hands back a vector for every field, and a scalar is its
// first element, converted to the C type by toC. The output is written last, so a lookup that
// throws leaves the caller's variable as it was.
template <typename T>
void getField(const void* h, SelfCalKind k, const char* field, T* out)
{
    need(out);
    auto v = SelfCalObjects::instance().get(objectOf(h), k, field);
    *out = toC<T>(v.at(0));
}

// Wraps the converted number in a one-element vector, the shape getField expects when it reads
// at(0).
template <typename T>
void setField(const void* h, SelfCalKind k, const char* field, T value)
{
    SelfCalObjects::instance().set(objectOf(h), k, field, {fromC(value)});
}

// Fills a copy of the caller's colour and assigns it back in one step. If the stored vector is too
// short, fillColour throws and the caller's colour is not left half written.
void getColourField(const void* h, SelfCalKind k, const char* field, colour* out)
{
    need(out);
    auto v = SelfCalObjects::instance().get(objectOf(h), k, field);
    colour r = *out;
    fillColour(r, v);
    *out = r;
}

// Copies as many values as the store holds, so m must have room for all of them; the exported
// getters declare nine. The kind is fixed because the matrices are read from ResultSetting objects
// alone.
void getMatrixField(const void* h, const char* field, double* m)
{
    need(m);
    auto v = SelfCalObjects::instance().get(objectOf(h), SelfCalKind::ResultSetting, field);
    std::copy(v.begin(), v.end(), m);
}

// The handle type of each V5 object kind.
template <SelfCalKind K>
struct HandleOf;
// The primary template is declared without a body, so using a SelfCalKind that has no
// specialisation here fails to compile rather than picking a wrong handle type. A new kind needs
// its own specialisation before the four calls below can serve it.
template <>
struct HandleOf<SelfCalKind::Target> {
    using type = DxCtrlSelfCalTargetV5;
};
template <>
struct HandleOf<SelfCalKind::Result> {
    using type = DxCtrlSelfCalResultV5;
};
template <>
struct HandleOf<SelfCalKind::ResultSetting> {
    using type = DxCtrlSelfCalResultSettingV5;
};

// The four calls of each V5 object kind: a new object with the defaults, a copy of the selected slot,
// storing one into the slot, and releasing it.
template <SelfCalKind K>
typename HandleOf<K>::type createObject(const char* fn, const char* s, const char* p)
{
    return handleCall<typename HandleOf<K>::type>(
        fn, s, p, [](CallContext& c) { return SelfCalObjects::instance().createDefault(c.m(), K); });
}

// The object is filled from the slot selected on the monitor at the time of the call, so the
// selection has to be made first. Field setters are given no monitor, so edits to the object reach
// the slot through storeObject.
template <SelfCalKind K>
typename HandleOf<K>::type currentObject(const char* fn, const char* s, const char* p)
{
    return handleCall<typename HandleOf<K>::type>(
        fn, s, p, [](CallContext& c) { return SelfCalObjects::instance().createFromSlot(c.m(), K); });
}

// Writes to whichever slot is selected now, which need not be the one the object was read from.
// Changing the selection between currentObject and storeObject therefore carries settings from one
// slot to another. Releasing the handle is a separate call.
template <SelfCalKind K>
int32_t storeObject(const char* fn, const char* s, const char* p, typename HandleOf<K>::type h)
{
    return ExportedCall::code(fn, s, p,
                              [&](CallContext& c) { SelfCalObjects::instance().storeToSlot(objectOf(h), K, c.m()); });
}

// Takes no monitor names, since the object is found by handle and kind alone. K has to match the
// kind the handle was created with.
template <SelfCalKind K>
int32_t releaseObject(const char* fn, typename HandleOf<K>::type h)
{
    return ExportedCall::codeNoMonitor(fn, [&](CallContext&) { SelfCalObjects::instance().release(objectOf(h), K); });
}

} // namespace

// V5 fields of one number: X(getter, setter, kind, field, C type).
#define DXC_V5_SCALAR_TABLE(X)                                                                                         \
    X(DxCtrlSelfCalTargetV5GetIDInt16, DxCtrlSelfCalTargetV5SetIDInt16, Target, "IDInt16", uint16_t)                   \
    X(DxCtrlSelfCalTargetV5GetLuminance, DxCtrlSelfCalTargetV5SetLuminance, Target, "Luminance", double)               \
    X(DxCtrlSelfCalTargetV5GetBlackLuminance, DxCtrlSelfCalTargetV5SetBlackLuminance, Target, "BlackLuminance",        \
      double)                                                                                                          \
    X(DxCtrlSelfCalTargetV5GetColorTemperature, DxCtrlSelfCalTargetV5SetColorTemperature, Target, "ColorTemperature",  \
      int32_t)                                                                                                         \
    X(DxCtrlSelfCalTargetV5GetColorGamut, DxCtrlSelfCalTargetV5SetColorGamut, Target, "ColorGamut", int32_t)           \
    X(DxCtrlSelfCalTargetV5GetGamutClipping, DxCtrlSelfCalTargetV5SetGamutClipping, Target, "GamutClipping", bool)     \
    X(DxCtrlSelfCalTargetV5GetGammaIndex, DxCtrlSelfCalTargetV5SetGammaIndex, Target, "GammaIndex", int32_t)           \
    X(DxCtrlSelfCalTargetV5GetGammaValue, DxCtrlSelfCalTargetV5SetGammaValue, Target, "GammaValue", double)            \
    X(DxCtrlSelfCalTargetV5GetHLGSystemGamma, DxCtrlSelfCalTargetV5SetHLGSystemGamma, Target, "HLGSystemGamma",        \
      int32_t)                                                                                                         \
    X(DxCtrlSelfCalTargetV5GetHLGClipping, DxCtrlSelfCalTargetV5SetHLGClipping, Target, "HLGClipping", bool)           \
    X(DxCtrlSelfCalTargetV5GetCalPriority, DxCtrlSelfCalTargetV5SetCalPriority, Target, "CalPriority", int32_t)        \
    X(DxCtrlSelfCalTargetV5GetGammaType, DxCtrlSelfCalTargetV5SetGammaType, Target, "GammaType", int32_t)              \
    X(DxCtrlSelfCalResultV5GetError, DxCtrlSelfCalResultV5SetError, Result, "Error", int32_t)                          \
    X(DxCtrlSelfCalResultV5GetTargetGammaIndex, DxCtrlSelfCalResultV5SetTargetGammaIndex, Result, "TargetGammaIndex",  \
      int32_t)                                                                                                         \
    X(DxCtrlSelfCalResultSettingV5GetBrightness, DxCtrlSelfCalResultSettingV5SetBrightness, ResultSetting,             \
      "Brightness", int32_t)                                                                                           \
    X(DxCtrlSelfCalResultSettingV5GetContrast, DxCtrlSelfCalResultSettingV5SetContrast, ResultSetting, "Contrast",     \
      int32_t)                                                                                                         \
    X(DxCtrlSelfCalResultSettingV5GetHLGSystemGamma, DxCtrlSelfCalResultSettingV5SetHLGSystemGamma, ResultSetting,     \
      "HLGSystemGamma", DxCtrlHLGSystemGamma)                                                                          \
    X(DxCtrlSelfCalResultSettingV5GetHLGClipping, DxCtrlSelfCalResultSettingV5SetHLGClipping, ResultSetting,           \
      "HLGClipping", signed char)

// V5 fields read only: X(getter, kind, field, C type).
#define DXC_V5_GET_TABLE(X)                                                                                            \
    X(DxCtrlSelfCalResultSettingV5GetGammaValue, ResultSetting, "GammaValue", double)                                  \
    X(DxCtrlSelfCalResultSettingV5GetGammaIndex, ResultSetting, "GammaIndex", int32_t)

// V5 colour fields (X, Y, Z, x, y): X(getter, setter or none, kind, field).
#define DXC_V5_COLOUR_TABLE(X)                                                                                         \
    X(DxCtrlSelfCalTargetV5GetWhite, DxCtrlSelfCalTargetV5SetWhite, Target, "White")                                   \
    X(DxCtrlSelfCalTargetV5GetRed, DxCtrlSelfCalTargetV5SetRed, Target, "Red")                                         \
    X(DxCtrlSelfCalTargetV5GetGreen, DxCtrlSelfCalTargetV5SetGreen, Target, "Green")                                   \
    X(DxCtrlSelfCalTargetV5GetBlue, DxCtrlSelfCalTargetV5SetBlue, Target, "Blue")
// These colours have getters but no setters. They need a table of their own because X takes three
// arguments here and four in the table above, so one definition of X could not expand both.
#define DXC_V5_COLOUR_GET_TABLE(X)                                                                                     \
    X(DxCtrlSelfCalResultV5GetWhite, Result, "White")                                                                  \
    X(DxCtrlSelfCalResultV5GetRed, Result, "Red")                                                                      \
    X(DxCtrlSelfCalResultV5GetGreen, Result, "Green")                                                                  \
    X(DxCtrlSelfCalResultV5GetBlue, Result, "Blue")                                                                    \
    X(DxCtrlSelfCalResultV5GetBlack, Result, "Black")

extern "C" {

// The caller counts index up from 0 until it gets DXC_E_END_OF_LIST. The list has eight entries,
// so index 0 gives 17, index 7 gives 53 and index 8 ends it; a negative index ends it too. In that
// case the output is left untouched.
DXC_API int32_t DxCtrlEnumSupportedSelfCalibrationScheduleType(const char* s, const char* p, int index,
                                                               DxCtrlSelfCalibrationScheduleType* type)
{
    // The explicit return type lets the lambda give back either the end-of-list code or DXC_OK.
    // Reaching the end is an expected outcome, so it is returned instead of thrown.
    return ExportedCall::code("DxCtrlEnumSupportedSelfCalibrationScheduleType", s, p, [&](CallContext& c) -> int32_t {
        needMonitorHas(c, "SelfCalibrationScheduleV2");
        need(type);
        if (index < 0 || static_cast<std::size_t>(index) >= kScheduleTypes.size())
            return DXC_E_END_OF_LIST;
        *type = kScheduleTypes[static_cast<std::size_t>(index)];
        return DXC_OK;
    });
}

// A monitor without SelfIndex answers 0 instead of failing, so a caller can loop up to the count
// without asking for support first.
DXC_API int DxCtrlGetSelfIndexCount(const char* s, const char* p)
{
    return static_cast<int>(ExportedCall::value("DxCtrlGetSelfIndexCount", s, p, {0, true}, [](CallContext& c) {
        return c.m().has("SelfIndex") ? c.m().fact("selfIndexCount") : 0;
    }));
}

// Reports the same fact that bounds the index in selectTargetOfPresetMonitor, so on a preset-mode
// monitor an index equal to this count is already refused.
DXC_API int DxCtrlGetSelfTargetCount(const char* s, const char* p)
{
    return static_cast<int>(ExportedCall::value("DxCtrlGetSelfTargetCount", s, p, {0, true}, [](CallContext& c) {
        return c.m().has("SelfTargetIndex") ? c.m().fact("selfTargets") : 0;
    }));
}

DXC_API int32_t DxCtrlGetSelfCalibrationSchedule(const char* s, const char* p, DxCtrlSelfCalibrationSchedule* out)
{
    return ExportedCall::code("DxCtrlGetSelfCalibrationSchedule", s, p, [&](CallContext& c) {
        need(out);
        auto b = c.m().selfCalibrationSchedule();
        // The sizes must be equal before the raw copy: a shorter record would make memcpy read
        // past its end, and a longer one would be cut off without notice.
        if (b.size() != sizeof *out)
            throw DxcError(DXC_E_FAILURE, "schedule stored with another size");
        std::memcpy(out, b.data(), sizeof *out);
    });
}

DXC_API int32_t DxCtrlSetSelfCalibrationSchedule(const char* s, const char* p, DxCtrlSelfCalibrationSchedule schedule)
{
    return ExportedCall::code("DxCtrlSetSelfCalibrationSchedule", s, p, [&](CallContext& c) {
        // The schedule arrives by value, so clearing these fields changes the local copy and not
        // the caller's struct.
        schedule.nextYear = 0; // the monitor works the next run out itself
        schedule.nextMonth = 0;
        schedule.nextDay = 0;
        setRecord(c, "SelfCalibrationSchedule", schedule);
    });
}

DXC_API int32_t DxCtrlGetSelfCalibrationState(const char* s, const char* p, DxCtrlSelfCalibrationState* state)
{
    return ExportedCall::code("DxCtrlGetSelfCalibrationState", s, p,
                              [&](CallContext& c) { getNumber(c, "SelfCalibrationState", state); });
}

// Starts or stops a run instead of storing the number: 1 starts, 0 stops, and another value is
// refused before the monitor is touched. The support check is made here because neither the start
// nor the stop call names the property.
DXC_API int32_t DxCtrlSetSelfCalibrationState(const char* s, const char* p, DxCtrlSelfCalibrationState state)
{
    return ExportedCall::codeShowing("DxCtrlSetSelfCalibrationState", s, p, ExportedCall::show(state),
                                     [&](CallContext& c) {
                                         needMonitorHas(c, "SelfCalibrationState");
                                         if (state == 1)
                                             c.m().startSelfCalibration();
                                         else if (state == 0)
                                             c.m().stopSelfCalibration();
                                         else
                                             throw DxcError(DXC_E_ARGUMENT, "self-calibration state is 0 or 1");
                                     });
}

DXC_API int32_t DxCtrlLockSelfCalibration(const char* s, const char* p, uint8_t a, uint8_t b)
{
    (void)b;
    return ExportedCall::codeShowing("DxCtrlLockSelfCalibration", s, p, ExportedCall::show(a, b), [&](CallContext& c) {
        // Zero is what DxCtrlUnlockSelfCalibration stores, so accepting it here would make a lock
        // call release the lock.
        if (a == 0)
            throw DxcError(DXC_E_ARGUMENT, "a lock value of 0 locks nothing");
        c.m().setNumber("SelfCalibrationLock", a);
    });
}

// Stores 0, the one value that the lock call refuses, so the two calls cannot leave the same value
// behind.
DXC_API int32_t DxCtrlUnlockSelfCalibration(const char* s, const char* p, uint8_t a)
{
    (void)a;
    return ExportedCall::code("DxCtrlUnlockSelfCalibration", s, p,
                              [](CallContext& c) { c.m().setNumber("SelfCalibrationLock", 0); });
}

DXC_API int32_t DxCtrlGetSelfCalibrationClockTime(const char* s, const char* p, DxCtrlSelfCalibrationClockTime* out)
{
    return ExportedCall::code("DxCtrlGetSelfCalibrationClockTime", s, p, [&](CallContext& c) {
        need(out);
        *out = clockOf(c.m().selfCalibrationClock());
    });
}

DXC_API int32_t DxCtrlSetSelfCalibrationClockTime(const char* s, const char* p, DxCtrlSelfCalibrationClockTime time)
{
    return ExportedCall::code("DxCtrlSetSelfCalibrationClockTime", s, p, [&](CallContext& c) {
        // The support check names the clock offset property, while the time itself is passed as
        // raw struct bytes through setSelfCalibrationClock.
        needMonitorHas(c, "SelfCalibrationClockOffset");
        c.m().setSelfCalibrationClock(clockBytes(time));
    });
}

DXC_API int32_t DxCtrlGetCalibrationExecutionTimeForG5(const char* s, const char* p, DxCtrlPresetMode preset,
                                                       unsigned* time)
{
    return ExportedCall::code("DxCtrlGetCalibrationExecutionTimeForG5", s, p, [&](CallContext& c) {
        // The preset number is handed on with the property name, so each preset has its own time.
        // The setter below must pass the same arguments in the same places, or it would write a
        // different entry from the one read here.
        getNumber(c, "CalibrationExecutionTimeForG5", time, 0, preset.number);
    });
}

DXC_API int32_t DxCtrlSetCalibrationExecutionTimeForG5(const char* s, const char* p, DxCtrlPresetMode preset,
                                                       int32_t time)
{
    return ExportedCall::codeShowing(
        "DxCtrlSetCalibrationExecutionTimeForG5", s, p, ExportedCall::show(preset.number, time), [&](CallContext& c) {
            // The getter reads the time as unsigned, so the signed argument is converted before it
            // is stored: -1 goes in as 4294967295.
            setNumber(c, "CalibrationExecutionTimeForG5", static_cast<uint32_t>(time), 0, preset.number);
        });
}

DXC_API int32_t DxCtrlSetSelfCalibrationControlColorMode(const char* s, const char* p, int32_t mode)
{
    return ExportedCall::codeShowing("DxCtrlSetSelfCalibrationControlColorMode", s, p, ExportedCall::show(mode),
                                     [&](CallContext& c) {
                                         // Each accepted value is a single bit, but combinations
                                         // are not allowed: 3, which is 1 and 2 together, is
                                         // refused.
                                         if (mode != 1 && mode != 2 && mode != 4 && mode != 0x8000)
                                             throw DxcError(DXC_E_ARGUMENT, "control colour mode is 1, 2, 4 or 0x8000");
                                         setNumber(c, "SelfCalibrationControlColorMode", mode);
                                     });
}

// Takes a reading, keeps it on the monitor as AmbientLight and returns it.
// DxCtrlGetSelfCalibrationResultAmbientLight later reads the kept values without measuring again.
DXC_API int32_t DxCtrlMeasureAmbientLight(const char* s, const char* p, double* value, colour* out)
{
    return ExportedCall::code("DxCtrlMeasureAmbientLight", s, p, [&](CallContext& c) {
        need(value);
        need(out);
        needMonitorHas(c, "AmbientLight");
        // Supporting the AmbientLight property is not enough, as the reading comes from a built-in
        // sensor that the monitor may lack.
        if (!c.m().hasSensor())
            throw DxcError(DXC_E_UNSUPPORTED, "no built-in sensor");
        // The world has no room light: the sensor sees what leaks from the panel's black.
        std::array<double, 3> xyz = c.m().builtInSensorReadingOfBlack();
        double sum = xyz[0] + xyz[1] + xyz[2];
        // The layout is Y as the single value, then X, Y, Z, x, y for the colour. A reading of
        // 0.2, 0.2, 0.1 has the sum 0.5 and is stored as 0.2, 0.2, 0.2, 0.1, 0.4, 0.4. When the
        // sum is 0 the chromaticity is set to 0, which avoids dividing by zero.
        std::vector<double> stored = {
            xyz[1], xyz[0], xyz[1], xyz[2], sum > 0 ? xyz[0] / sum : 0, sum > 0 ? xyz[1] / sum : 0};
        c.m().set("AmbientLight", stored);
        colour r = *out;
        // Skips the leading single value so that fillColour sees its five numbers from index 0.
        fillColour(r, std::vector<double>(stored.begin() + 1, stored.end()));
        *value = stored[0];
        *out = r;
    });
}

DXC_API int32_t DxCtrlGetSelfCalibrationResultAmbientLight(const char* s, const char* p, double* value, colour* out)
{
    return ExportedCall::code("DxCtrlGetSelfCalibrationResultAmbientLight", s, p, [&](CallContext& c) {
        need(value);
        need(out);
        auto v = c.m().get("AmbientLight");
        colour r = *out;
        // Relies on the layout written by DxCtrlMeasureAmbientLight: element 0 is the single value
        // and the colour starts at element 1. Both functions have to change together.
        fillColour(r, std::vector<double>(v.begin() + 1, v.end()));
        *value = v[0];
        *out = r;
    });
}

DXC_API int32_t DxCtrlSetSelfIndex(const char* s, const char* p, DxCtrlPresetMode preset, int subIndex)
{
    return ExportedCall::codeShowing(
        "DxCtrlSetSelfIndex", s, p, ExportedCall::show(preset.number, subIndex), [&](CallContext& c) {
            needMonitorHas(c, "SelfIndex");
            // The pair is checked before it is written, so a refused call leaves the earlier
            // selection standing.
            if (!isSlot(c, c.m().slotKeyForPreset(preset.number, subIndex)))
                throw DxcError(DXC_E_ARGUMENT, "no self-calibration slot there");
            // With preset -1 the sub index is stored as 0 whatever was passed, so an accepted call
            // with -1 and 3 reads back as -1 and 0. This is the same pair that
            // selectTargetOfPresetMonitor writes for target -1.
            c.m().set("SelfIndex", {double(preset.number), preset.number == -1 ? 0.0 : double(subIndex)});
        });
}

DXC_API int32_t DxCtrlGetSelfIndex(const char* s, const char* p, DxCtrlPresetMode* preset, int* subIndex)
{
    return ExportedCall::code("DxCtrlGetSelfIndex", s, p, [&](CallContext& c) {
        need(preset);
        need(subIndex);
        // SelfIndex is a pair, preset number first and sub index second, in the order both writers
        // use.
        auto v = c.m().get("SelfIndex");
        preset->number = toC<int32_t>(v[0]);
        *subIndex = toC<int>(v[1]);
    });
}

DXC_API int32_t DxCtrlSetSelfTargetIndex(const char* s, const char* p, int32_t index)
{
    return ExportedCall::codeShowing("DxCtrlSetSelfTargetIndex", s, p, ExportedCall::show(index), [&](CallContext& c) {
        needMonitorHas(c, "SelfTargetIndex");
        // The two monitor types check the index differently. A colour-mode monitor has a slot key
        // for the target itself, while a preset-mode monitor needs the index translated, which
        // also moves SelfIndex to the matching slot.
        if (!c.m().colourModes())
            selectTargetOfPresetMonitor(c, index);
        else if (!isSlot(c, c.m().slotKeyForTarget(index)))
            throw DxcError(DXC_E_ARGUMENT, "no self-calibration slot there");
        // Reached only after the index has passed its check. On a preset-mode monitor, target 7
        // leaves SelfIndex at DXC_PRESET_CAL2 with sub 2 and SelfTargetIndex at 7, so both
        // describe one slot.
        c.m().setNumber("SelfTargetIndex", index);
    });
}

DXC_API int32_t DxCtrlGetSelfTargetIndex(const char* s, const char* p, int32_t* index)
{
    return ExportedCall::code("DxCtrlGetSelfTargetIndex", s, p,
                              [&](CallContext& c) { getNumber(c, "SelfTargetIndex", index); });
}

DXC_API int32_t DxCtrlGetEnableSelfCalibrationMode(const char* s, const char* p, signed char* flags, int count)
{
    return ExportedCall::code("DxCtrlGetEnableSelfCalibrationMode", s, p, [&](CallContext& c) {
        auto b = c.m().getBytes("EnableSelfCalibrationMode");
        // The buffer must hold the whole set, as no partial copy is made. A negative count also
        // ends here, before the pointer is used.
        if (count < static_cast<int>(b.size()))
            throw DxcError(DXC_E_TOO_SMALL, "16 flags do not fit");
        // Copies the number of stored flags, not count, so any further elements of a larger buffer
        // keep their values.
        std::memcpy(need(flags), b.data(), b.size());
    });
}

// Updates the leading flags and keeps the rest: the current set is read, its first count entries
// are overwritten and the whole set is written back. With 16 stored flags and a count of 4, flags
// 0 to 3 change and 4 to 15 stay.
DXC_API int32_t DxCtrlSetEnableSelfCalibrationMode(const char* s, const char* p, const signed char* flags, int count)
{
    return ExportedCall::code("DxCtrlSetEnableSelfCalibrationMode", s, p, [&](CallContext& c) {
        auto b = c.m().getBytes("EnableSelfCalibrationMode");
        if (count < 0 || count > static_cast<int>(b.size()))
            throw DxcError(DXC_E_ARGUMENT, "at most 16 flags");
        // With a count of 0 the pointer is not looked at, so it may be null, and the flags are
        // written back unchanged.
        if (count)
            std::memcpy(b.data(), need(flags), static_cast<std::size_t>(count));
        c.m().setBytes("EnableSelfCalibrationMode", b);
    });
}

DXC_API int32_t DxCtrlGetSelfTargetPairing(const char* s, const char* p, uint32_t* list, int count)
{
    return ExportedCall::code("DxCtrlGetSelfTargetPairing", s, p, [&](CallContext& c) {
        if (count < 0)
            throw DxcError(DXC_E_ARGUMENT, "negative count");
        auto v = c.m().get("SelfTargetPairing");
        // A short buffer is not an error here, unlike with the enable flags: a count of 4 against
        // ten stored entries gives the first four. If fewer are stored than asked for, the
        // remaining elements of the list are left untouched, and the call does not report how many
        // were written.
        std::size_t n = std::min(v.size(), static_cast<std::size_t>(count));
        if (n)
            need(list);
        for (std::size_t i = 0; i < n; ++i)
            list[i] = toC<uint32_t>(v[i]);
    });
}

// Replaces the whole list instead of merging into it, so entries beyond count do not survive from
// the old one. A count of 0 passes on an empty list and needs no pointer.
DXC_API int32_t DxCtrlSetSelfTargetPairing(const char* s, const char* p, const uint32_t* list, int count)
{
    return ExportedCall::code("DxCtrlSetSelfTargetPairing", s, p, [&](CallContext& c) {
        if (count < 0)
            throw DxcError(DXC_E_ARGUMENT, "negative count");
        if (count)
            need(list);
        std::vector<double> v;
        // A double represents every 32-bit unsigned value exactly, so the entries lose nothing in
        // this conversion.
        for (int i = 0; i < count; ++i)
            v.push_back(double(list[i]));
        c.m().set("SelfTargetPairing", v);
    });
}

// The caller holds the new object until it passes the handle to DxCtrlReleaseSelfCalTargetV5.
// Nothing reaches the monitor's slot before DxCtrlSetCurrentSelfCalTargetV5.
DXC_API DxCtrlSelfCalTargetV5 DxCtrlCreateSelfCalTargetV5(const char* s, const char* p)
{
    return createObject<SelfCalKind::Target>("DxCtrlCreateSelfCalTargetV5", s, p);
}

DXC_API DxCtrlSelfCalTargetV5 DxCtrlGetCurrentSelfCalTargetV5(const char* s, const char* p)
{
    return currentObject<SelfCalKind::Target>("DxCtrlGetCurrentSelfCalTargetV5", s, p);
}

DXC_API int32_t DxCtrlSetCurrentSelfCalTargetV5(const char* s, const char* p, DxCtrlSelfCalTargetV5 h)
{
    return storeObject<SelfCalKind::Target>("DxCtrlSetCurrentSelfCalTargetV5", s, p, h);
}

DXC_API int32_t DxCtrlReleaseSelfCalTargetV5(DxCtrlSelfCalTargetV5 h)
{
    return releaseObject<SelfCalKind::Target>("DxCtrlReleaseSelfCalTargetV5", h);
}

DXC_API DxCtrlSelfCalResultV5 DxCtrlCreateSelfCalResultV5(const char* s, const char* p)
{
    return createObject<SelfCalKind::Result>("DxCtrlCreateSelfCalResultV5", s, p);
}

DXC_API DxCtrlSelfCalResultV5 DxCtrlGetCurrentSelfCalResultV5(const char* s, const char* p)
{
    return currentObject<SelfCalKind::Result>("DxCtrlGetCurrentSelfCalResultV5", s, p);
}

DXC_API int32_t DxCtrlSetCurrentSelfCalResultV5(const char* s, const char* p, DxCtrlSelfCalResultV5 h)
{
    return storeObject<SelfCalKind::Result>("DxCtrlSetCurrentSelfCalResultV5", s, p, h);
}

DXC_API int32_t DxCtrlReleaseSelfCalResultV5(DxCtrlSelfCalResultV5 h)
{
    return releaseObject<SelfCalKind::Result>("DxCtrlReleaseSelfCalResultV5", h);
}

DXC_API DxCtrlSelfCalResultSettingV5 DxCtrlCreateSelfCalResultSettingV5(const char* s, const char* p)
{
    return createObject<SelfCalKind::ResultSetting>("DxCtrlCreateSelfCalResultSettingV5", s, p);
}

DXC_API DxCtrlSelfCalResultSettingV5 DxCtrlGetCurrentSelfCalResultSettingV5(const char* s, const char* p)
{
    return currentObject<SelfCalKind::ResultSetting>("DxCtrlGetCurrentSelfCalResultSettingV5", s, p);
}

DXC_API int32_t DxCtrlSetCurrentSelfCalResultSettingV5(const char* s, const char* p, DxCtrlSelfCalResultSettingV5 h)
{
    return storeObject<SelfCalKind::ResultSetting>("DxCtrlSetCurrentSelfCalResultSettingV5", s, p, h);
}

DXC_API int32_t DxCtrlReleaseSelfCalResultSettingV5(DxCtrlSelfCalResultSettingV5 h)
{
    return releaseObject<SelfCalKind::ResultSetting>("DxCtrlReleaseSelfCalResultSettingV5", h);
}

// Each table row becomes a getter and a setter. The # operator turns the function's own name into
// the string given to ExportedCall, so the two cannot drift apart. A new one-number field needs
// just a row in the table, with the field name spelled as the store knows it. X is undefined after
// each use because the next table takes another set of arguments.
#define X(getter, setter, Kind, field, T)                                                                              \
    DXC_API int32_t getter(HandleOf<SelfCalKind::Kind>::type h, T* out)                                                \
    {                                                                                                                  \
        return ExportedCall::codeNoMonitor(#getter,                                                                    \
                                           [&](CallContext&) { getField(h, SelfCalKind::Kind, field, out); });         \
    }                                                                                                                  \
    DXC_API int32_t setter(HandleOf<SelfCalKind::Kind>::type h, T value)                                               \
    {                                                                                                                  \
        return ExportedCall::codeNoMonitor(#setter,                                                                    \
                                           [&](CallContext&) { setField(h, SelfCalKind::Kind, field, value); });       \
    }
// Expanded inside the extern "C" block, so the generated functions get unmangled names like the
// handwritten ones.
DXC_V5_SCALAR_TABLE(X)
#undef X

#define X(getter, Kind, field, T)                                                                                      \
    DXC_API int32_t getter(HandleOf<SelfCalKind::Kind>::type h, T* out)                                                \
    {                                                                                                                  \
        return ExportedCall::codeNoMonitor(#getter,                                                                    \
                                           [&](CallContext&) { getField(h, SelfCalKind::Kind, field, out); });         \
    }
DXC_V5_GET_TABLE(X)
#undef X

#define X(getter, setter, Kind, field)                                                                                 \
    DXC_API int32_t getter(HandleOf<SelfCalKind::Kind>::type h, colour* out)                                           \
    {                                                                                                                  \
        return ExportedCall::codeNoMonitor(#getter,                                                                    \
                                           [&](CallContext&) { getColourField(h, SelfCalKind::Kind, field, out); });   \
    }                                                                                                                  \
    DXC_API int32_t setter(HandleOf<SelfCalKind::Kind>::type h, colour value)                                          \
    {                                                                                                                  \
        return ExportedCall::codeNoMonitor(#setter, [&](CallContext&) {                                                \
            SelfCalObjects::instance().set(objectOf(h), SelfCalKind::Kind, field, colourNumbers(value));               \
        });                                                                                                            \
    }
DXC_V5_COLOUR_TABLE(X)
#undef X

#define X(getter, Kind, field)                                                                                         \
    DXC_API int32_t getter(HandleOf<SelfCalKind::Kind>::type h, colour* out)                                           \
    {                                                                                                                  \
        return ExportedCall::codeNoMonitor(#getter,                                                                    \
                                           [&](CallContext&) { getColourField(h, SelfCalKind::Kind, field, out); });   \
    }
DXC_V5_COLOUR_GET_TABLE(X)
#undef X

DXC_API int32_t DxCtrlSelfCalTargetV5SetLUTValue(DxCtrlSelfCalTargetV5 t, const double* values, int32_t count)
{
    return ExportedCall::codeNoMonitor("DxCtrlSelfCalTargetV5SetLUTValue", [&](CallContext&) {
        if (count < 0)
            throw DxcError(DXC_E_ARGUMENT, "negative count");
        if (count)
            need(values);
        // The vector is built from the caller's array, so the store is given its own copy of the
        // values. A count of 0 stores an empty LUT, and the pointer is then not read.
        SelfCalObjects::instance().set(objectOf(t), SelfCalKind::Target, "LUTValue",
                                       std::vector<double>(values, values + count));
    });
}

// The count works both ways: on entry it is the room in values, on success it becomes the number
// of entries copied. If the LUT does not fit, the call fails before either output is written, so
// count keeps the caller's number. An empty LUT needs no buffer and sets count to 0.
DXC_API int32_t DxCtrlSelfCalTargetV5GetLUTValue(DxCtrlSelfCalTargetV5 t, double* values, int32_t* count)
{
    return ExportedCall::codeNoMonitor("DxCtrlSelfCalTargetV5GetLUTValue", [&](CallContext&) {
        need(count);
        auto v = SelfCalObjects::instance().get(objectOf(t), SelfCalKind::Target, "LUTValue");
        if (*count < static_cast<int32_t>(v.size()))
            throw DxcError(DXC_E_TOO_SMALL, "the LUT does not fit");
        if (!v.empty())
            std::copy(v.begin(), v.end(), need(values));
        *count = static_cast<int32_t>(v.size());
    });
}

DXC_API int32_t DxCtrlSelfCalResultSettingV5GetGainMatrix(DxCtrlSelfCalResultSettingV5 r, double m[9])
{
    return ExportedCall::codeNoMonitor("DxCtrlSelfCalResultSettingV5GetGainMatrix",
                                       [&](CallContext&) { getMatrixField(r, "GainMatrix", m); });
}

// Takes exactly nine doubles in the order given, which is the order the getter returns them in.
// The 9 in the parameter is not enforced by the language, since an array parameter is a plain
// pointer, so the caller must really supply nine.
DXC_API int32_t DxCtrlSelfCalResultSettingV5SetGainMatrix(DxCtrlSelfCalResultSettingV5 r, const double m[9])
{
    return ExportedCall::codeNoMonitor("DxCtrlSelfCalResultSettingV5SetGainMatrix", [&](CallContext&) {
        SelfCalObjects::instance().set(objectOf(r), SelfCalKind::ResultSetting, "GainMatrix",
                                       std::vector<double>(need(m), m + 9));
    });
}

DXC_API int32_t DxCtrlSelfCalResultSettingV5GetEmulationMatrix(DxCtrlSelfCalResultSettingV5 r, double m[9])
{
    return ExportedCall::codeNoMonitor("DxCtrlSelfCalResultSettingV5GetEmulationMatrix",
                                       [&](CallContext&) { getMatrixField(r, "EmulationMatrix", m); });
}

// Works like the gain matrix setter but on a field of its own, so setting one matrix does not
// touch the other.
DXC_API int32_t DxCtrlSelfCalResultSettingV5SetEmulationMatrix(DxCtrlSelfCalResultSettingV5 r, const double m[9])
{
    return ExportedCall::codeNoMonitor("DxCtrlSelfCalResultSettingV5SetEmulationMatrix", [&](CallContext&) {
        SelfCalObjects::instance().set(objectOf(r), SelfCalKind::ResultSetting, "EmulationMatrix",
                                       std::vector<double>(need(m), m + 9));
    });
}

// The three channels are kept in one vector, all red first, then green, then blue. Twelve stored
// values mean n = 4: red is 0 to 3, green 4 to 7 and blue 8 to 11. Capacity counts the entries of
// one channel, not of all three.
DXC_API int32_t DxCtrlSelfCalResultSettingV5GetLUT(DxCtrlSelfCalResultSettingV5 r, double* red, double* green,
                                                   double* blue, int32_t capacity)
{
    return ExportedCall::codeNoMonitor("DxCtrlSelfCalResultSettingV5GetLUT", [&](CallContext&) {
        auto v = SelfCalObjects::instance().get(objectOf(r), SelfCalKind::ResultSetting, "LUT");
        std::size_t n = v.size() / 3;
        if (capacity < static_cast<int32_t>(n))
            throw DxcError(DXC_E_TOO_SMALL, "the LUT does not fit");
        // An empty LUT needs no buffers, so the three pointers are looked at only when there is
        // something to copy. All three are then checked before the first copy starts.
        if (n) {
            need(red);
            need(green);
            need(blue);
            std::copy(v.begin(), v.begin() + static_cast<long>(n), red);
            std::copy(v.begin() + static_cast<long>(n), v.begin() + static_cast<long>(2 * n), green);
            // Copies up to the end of the vector, which equals n entries only while the stored
            // size is a multiple of three. DxCtrlSelfCalResultSettingV5SetLUT keeps to that by
            // adding count values for each channel.
            std::copy(v.begin() + static_cast<long>(2 * n), v.end(), blue);
        }
        // The result is the number of entries per channel, not a fixed success code, so a caller
        // can learn from it how much of its buffers was filled.
        return static_cast<int32_t>(n);
    });
}

DXC_API int32_t DxCtrlSelfCalResultSettingV5SetLUT(DxCtrlSelfCalResultSettingV5 r, const double* red,
                                                   const double* green, const double* blue, int32_t count)
{
    return ExportedCall::codeNoMonitor("DxCtrlSelfCalResultSettingV5SetLUT", [&](CallContext&) {
        if (count < 0)
            throw DxcError(DXC_E_ARGUMENT, "negative count");
        std::vector<double> v;
        // A count of 0 ignores the three pointers and stores an empty LUT.
        if (count) {
            // The order red, green, blue is the layout the getter cuts apart again: red 1, 2,
            // green 3, 4 and blue 5, 6 are stored as 1, 2, 3, 4, 5, 6. The braced list is
            // evaluated before the loop body runs, so all three pointers pass through need()
            // before any value is read.
            for (const double* t : {need(red), need(green), need(blue)})
                v.insert(v.end(), t, t + count);
        }
        SelfCalObjects::instance().set(objectOf(r), SelfCalKind::ResultSetting, "LUT", v);
    });
}

} // extern "C"
