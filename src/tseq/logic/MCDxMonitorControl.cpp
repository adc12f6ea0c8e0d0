/*
 * Passes each monitor request to the matching DxCtrl function and hands its result code back
 * unchanged, so judging failure is left to the caller. Support questions are the exception: they
 * are reduced to a bool that is true only for a positive answer. A few methods also convert
 * between the plain types of the interface and the library's own records, copying the caller's
 * data in before the call and out after it. The class keeps no state of its own, and the monitor
 * is named in each call by two strings, which the calibration steps fill with serial first and
 * product second.
 */
#include "logic/MCDxMonitorControl.h"

#include <cstring>

#include "clock/Clock.h"
#include "dxc/DxCtrl.h"

// Asks the library function that belongs to the feature. A negative answer, like 0, counts as not
// supported, so a caller cannot tell a failed query from a missing feature.
bool MCDxMonitorControl::supported(const char* s, const char* p, Feature f)
{
    // Starts at 0 so that a feature without a case below is reported as not supported. A new
    // Feature value therefore needs its own case here.
    int answer = 0;
    switch (f) {
    case Feature::Candela: answer = DxCtrlSupportedCandela(s, p); break;
    case Feature::Flavor: answer = DxCtrlSupportedFlavor(s, p); break;
    case Feature::Contrast: answer = DxCtrlSupportedContrast(s, p); break;
    case Feature::Mode: answer = DxCtrlSupportedMode(s, p); break;
    case Feature::PresetMode: answer = DxCtrlSupportedPresetMode(s, p); break;
    case Feature::FlatfieldTCStatus: answer = DxCtrlSupportedFlatfieldTCStatus(s, p); break;
    case Feature::FlatfieldBrightImproveSetting: answer = DxCtrlSupportedFlatfieldBrightImproveSetting(s, p); break;
    case Feature::MediaEmu: answer = DxCtrlSupportedMediaEmu(s, p); break;
    case Feature::ThreeDLUT: answer = DxCtrlSupported3DLUT(s, p); break;
    case Feature::LuminanceWarning: answer = DxCtrlSupportedLuminanceWarning(s, p); break;
    case Feature::SelfCorrection: answer = DxCtrlSupportedSelfCorrection(s, p); break;
    case Feature::HLGSystemGamma: answer = DxCtrlSupportedHLGSystemGamma(s, p); break;
    case Feature::BlackInsertion: answer = DxCtrlSupportedBlackInsertion(s, p); break;
    case Feature::ColorDisable: answer = DxCtrlSupportedColorDisable(s, p); break;
    case Feature::SixColorsLightness: answer = DxCtrlSupported6ColorsLightness(s, p); break;
    // The hue and saturation queries take one more argument than the lightness query, and it is
    // fixed at 1 here.
    case Feature::SixColorsHue: answer = DxCtrlSupported6ColorsHue(s, p, 1); break;
    case Feature::SixColorsSaturation: answer = DxCtrlSupported6ColorsSaturation(s, p, 1); break;
    case Feature::MaxCandela: answer = DxCtrlSupportedMaxCandela(s, p); break;
    case Feature::HLGSystemGammaClipping: answer = DxCtrlSupportedHLGSystemGammaClipping(s, p); break;
    }
    return answer > 0;
}

// The last pointer goes to the library as it is, in spite of its name, so what the caller passes
// there matters.
int32_t MCDxMonitorControl::getCandela(const char* s, const char* p, double* candela, int32_t* unused)
{
    return DxCtrlGetCandela(s, p, candela, unused);
}

int32_t MCDxMonitorControl::getBrightnessForStep(const char* s, const char* p, long* step)
{
    return DxCtrlGetBrightnessForStep(s, p, step);
}

int32_t MCDxMonitorControl::setBrightnessForStep(const char* s, const char* p, long step)
{
    return DxCtrlSetBrightnessForStep(s, p, step);
}

// The ratio is neither scaled nor clamped here, so the caller must already use the library's
// scale.
int32_t MCDxMonitorControl::setBrightnessForPercentage(const char* s, const char* p, double ratio)
{
    return DxCtrlSetBrightnessForPercentage(s, p, ratio);
}

// The maximum comes before the minimum. Both are long pointers, so the compiler does not notice
// when a caller swaps them.
int32_t MCDxMonitorControl::getRangeBrightnessForStep(const char* s, const char* p, long* max, long* min)
{
    return DxCtrlGetRangeBrightnessForStep(s, p, max, min);
}

int32_t MCDxMonitorControl::getContrastForStep(const char* s, const char* p, long* step)
{
    return DxCtrlGetContrastForStep(s, p, step);
}

int32_t MCDxMonitorControl::setContrastForStep(const char* s, const char* p, long step)
{
    return DxCtrlSetContrastForStep(s, p, step);
}

int32_t MCDxMonitorControl::setContrastForPercentage(const char* s, const char* p, double ratio)
{
    return DxCtrlSetContrastForPercentage(s, p, ratio);
}

// Maximum first, as for the brightness range. The library function has one more parameter, which
// the interface does not offer and which is passed as null.
int32_t MCDxMonitorControl::getRangeContrastForStep(const char* s, const char* p, long* max, long* min)
{
    return DxCtrlGetRangeContrastForStep(s, p, max, min, nullptr);
}

int32_t MCDxMonitorControl::getUsageTime(const char* s, const char* p, int64_t* time)
{
    // Zeroed first, so that a call that fails without writing anything leaves a time of 0 rather
    // than stray bytes.
    DxCtrlUsageTime usage{};
    const int32_t r = DxCtrlGetUsageTime(s, p, &usage);
    // The record as one 64-bit value, as the library gives it.
    std::memcpy(time, &usage, sizeof *time);
    // The time has been overwritten by now even when the call failed, so the caller must look at
    // this result before using it.
    return r;
}

int32_t MCDxMonitorControl::setFlatfieldTCStatus(const char* s, const char* p, int32_t status)
{
    return DxCtrlSetFlatfieldTCStatus(s, p, status);
}

int32_t MCDxMonitorControl::setGammaTCStatus(const char* s, const char* p, int32_t status)
{
    return DxCtrlSetGammaTCStatus(s, p, status);
}

int32_t MCDxMonitorControl::setFlatfieldBrightImproveSetting(const char* s, const char* p, int8_t value)
{
    return DxCtrlSetFlatfieldBrightImproveSetting(s, p, value);
}

int32_t MCDxMonitorControl::setFlatfieldBrightImproveSettingDefault(const char* s, const char* p)
{
    return DxCtrlSetFlatfieldBrightImproveSettingDefault(s, p);
}

// Both selections go in as well as out: the caller's values seed the locals, so they must be
// initialised before the call. If the library leaves one untouched, the caller gets its own value
// back.
int32_t MCDxMonitorControl::getMediaEmuSelection(const char* s, const char* p, uint32_t* first, uint32_t* second)
{
    // The library works with signed numbers and the interface with unsigned ones. The casts keep
    // the bit pattern, so 0xFFFFFFFF goes in as -1 and comes back as 0xFFFFFFFF.
    int32_t a = static_cast<int32_t>(*first), b = static_cast<int32_t>(*second);
    const int32_t r = DxCtrlGetMediaEmuSelection(s, p, &a, &b);
    *first = static_cast<uint32_t>(a);
    *second = static_cast<uint32_t>(b);
    return r;
}

// Uses the same signed view of the two values as the getter, so a selection read there can be
// written back here unchanged.
int32_t MCDxMonitorControl::setMediaEmuSelection(const char* s, const char* p, uint32_t first, uint32_t second)
{
    return DxCtrlSetMediaEmuSelection(s, p, static_cast<int32_t>(first), static_cast<int32_t>(second));
}

int32_t MCDxMonitorControl::reset(const char* s, const char* p, int32_t group) { return DxCtrlReset(s, p, group); }

int32_t MCDxMonitorControl::getColorMatrixCount(const char* s, const char* p, uint16_t* count)
{
    return DxCtrlGetColorMatrixCount(s, p, count);
}

// The 9 in the parameter is not enforced by the language, since an array parameter is only a
// pointer. The caller must provide room for nine doubles.
int32_t MCDxMonitorControl::getColorMatrix(const char* s, const char* p, uint16_t index, double values[9])
{
    return DxCtrlGetColorMatrix(s, p, index, values);
}

int32_t MCDxMonitorControl::setColorMatrix(const char* s, const char* p, uint16_t index, const double values[9])
{
    return DxCtrlSetColorMatrix(s, p, index, values);
}

// Nine 16-bit integers in place of the doubles of getColorMatrix. No scaling takes place here, so
// values from the two getters must not be mixed.
int32_t MCDxMonitorControl::getColorMatrixDirect(const char* s, const char* p, uint16_t index, int16_t values[9])
{
    return DxCtrlGetColorMatrixDirect(s, p, index, values);
}

int32_t MCDxMonitorControl::setColorMatrixDirect(const char* s, const char* p, uint16_t index, const int16_t values[9])
{
    return DxCtrlSetColorMatrixDirect(s, p, index, values);
}

// One count serves all three tables, so r, g and b must be equally long. The tables are only read.
int32_t MCDxMonitorControl::setFrontLUT(const char* s, const char* p, int bits, const double* r, const double* g,
                                        const double* b, int32_t count)
{
    return DxCtrlSetFrontLUT(s, p, bits, r, g, b, count);
}

// The size is the return value itself and not an out parameter, so a caller has to rule out a
// failure code before using it as a count or to allocate tables.
int32_t MCDxMonitorControl::getFrontLUTSize(const char* s, const char* p) { return DxCtrlGetFrontLUTSize(s, p); }

// The caller owns the three tables and allocates them before the call, with the count telling the
// library how much it may use.
int32_t MCDxMonitorControl::getFrontLUT(const char* s, const char* p, int bits, double* r, double* g, double* b,
                                        int32_t count)
{
    return DxCtrlGetFrontLUT(s, p, bits, r, g, b, count);
}

int32_t MCDxMonitorControl::getFlavor(const char* s, const char* p, int32_t* flavor)
{
    return DxCtrlGetFlavor(s, p, flavor);
}

int32_t MCDxMonitorControl::getPresetMode(const char* s, const char* p, int32_t* presetMode)
{
    // The caller's number is put into the record before the call, so presetMode must be
    // initialised. It is written back whatever the result.
    DxCtrlPresetMode mode{*presetMode};
    const int32_t r = DxCtrlGetPresetMode(s, p, &mode);
    *presetMode = mode.number;
    return r;
}

// Hands the record over through the library's own type. The bytes travel in both directions, so
// the caller must fill all of them, if only with zeros, before calling.
int32_t MCDxMonitorControl::getPMInformation(const char* s, const char* p, int32_t presetMode, unsigned char record[12])
{
    DxCtrlPMInformation info{};
    // The size of the library's array decides how much is copied, here and on the way back. It has
    // to agree with the 12 bytes the interface promises, or the copy would run past the caller's
    // buffer.
    std::memcpy(info.bytes, record, sizeof info.bytes);
    const int32_t r = DxCtrlGetPMInformation(s, p, presetMode, &info);
    // Copied back without looking at the result, so after a failure the record holds whatever the
    // library left in it.
    std::memcpy(record, info.bytes, sizeof info.bytes);
    return r;
}

// The same rule as for supported(): an error from the library reads as a function the preset mode
// does not have.
bool MCDxMonitorControl::supportedPMFunction(const char* s, const char* p, int32_t presetMode, int32_t function)
{
    return DxCtrlSupportedPMFunction(s, p, presetMode, function) > 0;
}

int32_t MCDxMonitorControl::getMode(const char* s, const char* p, int32_t* mode) { return DxCtrlGetMode(s, p, mode); }

// Works like getPMInformation, with a record of 32 bytes: filled by the caller, copied in, and
// copied back even on failure.
int32_t MCDxMonitorControl::getSupportedFeature(const char* s, const char* p, int32_t mode, unsigned char record[32])
{
    DxCtrlSupportedFeatureRecord feature{};
    std::memcpy(feature.bytes, record, sizeof feature.bytes);
    const int32_t r = DxCtrlGetSupportedFeature(s, p, mode, &feature);
    std::memcpy(record, feature.bytes, sizeof feature.bytes);
    return r;
}

int32_t MCDxMonitorControl::getFlatfieldTCStatus(const char* s, const char* p, int32_t* status)
{
    return DxCtrlGetFlatfieldTCStatus(s, p, status);
}

int32_t MCDxMonitorControl::getLuminanceWarning(const char* s, const char* p, int32_t* value)
{
    return DxCtrlGetLuminanceWarning(s, p, value);
}

int32_t MCDxMonitorControl::setLuminanceWarning(const char* s, const char* p, int32_t value)
{
    return DxCtrlSetLuminanceWarning(s, p, value);
}

int32_t MCDxMonitorControl::getHLGSystemGammaEnable(const char* s, const char* p, bool* on)
{
    return DxCtrlGetHLGSystemGammaEnable(s, p, on);
}

int32_t MCDxMonitorControl::setHLGSystemGammaEnable(const char* s, const char* p, bool on)
{
    return DxCtrlSetHLGSystemGammaEnable(s, p, on);
}

int32_t MCDxMonitorControl::getBlackInsertion(const char* s, const char* p, int32_t* value)
{
    return DxCtrlGetBlackInsertion(s, p, value);
}

int32_t MCDxMonitorControl::setBlackInsertion(const char* s, const char* p, int32_t value)
{
    return DxCtrlSetBlackInsertion(s, p, value);
}

int32_t MCDxMonitorControl::getBackLightState(const char* s, const char* p, bool* on)
{
    return DxCtrlGetBackLightState(s, p, on);
}

// Takes an int where the getter gives a bool; MCFinishMonitor passes 1 to switch the light on.
int32_t MCDxMonitorControl::setBackLightState(const char* s, const char* p, int on)
{
    return DxCtrlSetBackLightState(s, p, on);
}

// MCBuiltInSensor::MeasureIFSWhite opens the front sensor with the handle obtained here.
int32_t MCDxMonitorControl::getHIDHandle(const char* s, const char* p, void** hid)
{
    return DxCtrlGetHIDHandle(s, p, hid);
}

int32_t MCDxMonitorControl::setCandela(const char* s, const char* p, double candela)
{
    return DxCtrlSetCandela(s, p, candela);
}

// Takes by value the 64-bit state that disableColorForCandelaUpdate writes through its pointer.
// This class neither stores nor checks it, so the caller has to keep it between the two calls.
int32_t MCDxMonitorControl::restoreDisableColorForCandelaUpdate(const char* s, const char* p, uint64_t state)
{
    return DxCtrlRestoreDisableColorForCandelaUpdate(s, p, state);
}

int32_t MCDxMonitorControl::setColorDisable(const char* s, const char* p, int off)
{
    return DxCtrlSetColorDisable(s, p, off);
}

// Low comes before high here, the reverse of the brightness and contrast ranges.
int32_t MCDxMonitorControl::getRange6ColorsHue(const char* s, const char* p, long* low, long* high, int flag)
{
    return DxCtrlGetRange6ColorsHue(s, p, low, high, flag);
}

int32_t MCDxMonitorControl::getRange6ColorsSaturation(const char* s, const char* p, long* low, long* high, int flag)
{
    return DxCtrlGetRange6ColorsSaturation(s, p, low, high, flag);
}

// Sets one colour per call, chosen by the last argument, whereas set6ColorsAllHue2 sends six
// values at once.
int32_t MCDxMonitorControl::set6ColorsHue(const char* s, const char* p, int32_t value, int colour)
{
    return DxCtrlSet6ColorsHue(s, p, value, colour);
}

int32_t MCDxMonitorControl::set6ColorsSaturation(const char* s, const char* p, int32_t value, int colour)
{
    return DxCtrlSet6ColorsSaturation(s, p, value, colour);
}

// The ranges of this second set take no flag, but keep the order of low before high.
int32_t MCDxMonitorControl::getRange6ColorsHue2(const char* s, const char* p, long* low, long* high)
{
    return DxCtrlGetRange6ColorsHue2(s, p, low, high);
}

int32_t MCDxMonitorControl::getRange6ColorsSaturation2(const char* s, const char* p, long* low, long* high)
{
    return DxCtrlGetRange6ColorsSaturation2(s, p, low, high);
}

int32_t MCDxMonitorControl::getRange6ColorsLightness(const char* s, const char* p, long* low, long* high)
{
    return DxCtrlGetRange6ColorsLightness(s, p, low, high);
}

namespace {

// Packs the array into the record the library takes by value: v[0] becomes its first member and
// v[5] its last. Exactly these six elements are read, so a shorter array would be read past its
// end.
DxCtrlSixColors sixColors(const long v[6]) { return DxCtrlSixColors{v[0], v[1], v[2], v[3], v[4], v[5]}; }

} // namespace

// The order of the array decides which colour gets which value, and nothing here reorders or
// checks it.
int32_t MCDxMonitorControl::set6ColorsAllHue2(const char* s, const char* p, const long values[6])
{
    return DxCtrlSet6ColorsAllHue2(s, p, sixColors(values));
}

int32_t MCDxMonitorControl::set6ColorsAllSaturation2(const char* s, const char* p, const long values[6])
{
    return DxCtrlSet6ColorsAllSaturation2(s, p, sixColors(values));
}

int32_t MCDxMonitorControl::set6ColorsAllLightness(const char* s, const char* p, const long values[6])
{
    return DxCtrlSet6ColorsAllLightness(s, p, sixColors(values));
}

// As with the other support questions, only a positive answer counts. The kind is passed on, so
// support is asked for one kind at a time.
bool MCDxMonitorControl::supportedBlackLevel(const char* s, const char* p, int kind)
{
    return DxCtrlSupportedBlackLevel(s, p, kind) > 0;
}

int32_t MCDxMonitorControl::setBlackLevel(const char* s, const char* p, int32_t value, int kind)
{
    return DxCtrlSetBlackLevel(s, p, value, kind);
}

int32_t MCDxMonitorControl::save(const char* s, const char* p, int flag) { return DxCtrlSave(s, p, flag); }

int32_t MCDxMonitorControl::setSystemChromaticity(const char* s, const char* p, const PrimaryColours& colours)
{
    return DxCtrlSetSystemChromaticity(s, p, colours);
}

int32_t MCDxMonitorControl::getMaxCandela(const char* s, const char* p, double* candela)
{
    return DxCtrlGetMaxCandela(s, p, candela);
}

int32_t MCDxMonitorControl::setMaxCandela(const char* s, const char* p, double candela)
{
    return DxCtrlSetMaxCandela(s, p, candela);
}

// Maximum first, then minimum, as for the step ranges. The third pointer is forwarded too, so it
// needs a value the library accepts.
int32_t MCDxMonitorControl::getRangeCandela(const char* s, const char* p, double* max, double* min, double* unused)
{
    return DxCtrlGetRangeCandela(s, p, max, min, unused);
}

int32_t MCDxMonitorControl::disableColorForCandelaUpdate(const char* s, const char* p, uint64_t* state)
{
    return DxCtrlDisableColorForCandelaUpdate(s, p, state);
}

// The ratio is on the library's own scale, the same one setBrightnessForPercentage passes through.
int32_t MCDxMonitorControl::getBrightnessForPercentage(const char* s, const char* p, double* ratio)
{
    return DxCtrlGetBrightnessForPercentage(s, p, ratio);
}

int32_t MCDxMonitorControl::setHLGSystemGamma(const char* s, const char* p, int32_t value)
{
    return DxCtrlSetHLGSystemGamma(s, p, value);
}

int32_t MCDxMonitorControl::setHLGSystemGammaClipping(const char* s, const char* p, bool on)
{
    return DxCtrlSetHLGSystemGammaClipping(s, p, on);
}

// Blocks the calling thread. The clock takes its milliseconds as a double, which holds any 32-bit
// count exactly, so 500 becomes 500.0.
void MCDxMonitorControl::wait(unsigned ms) { twqz::clock::wait(static_cast<double>(ms)); }

// The condition is handed to the clock, which evaluates it during the wait, so it should be quick
// and must stay valid until the call returns. The clock's answer is returned as it is.
bool MCDxMonitorControl::waitUnless(unsigned ms, const std::function<bool()>& ended)
{
    return twqz::clock::waitUnless(static_cast<double>(ms), ended);
}
