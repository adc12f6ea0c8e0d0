/*
 * Turns raw monitor-control results into plain values, throwing MCCode::MonitorFailed where a
 * failure matters and answering no or carrying on where it does not. Brightness and contrast are
 * joined into one scale: in contrast mode, values below the brightness minimum are reached by
 * lowering the contrast while brightness rests at its minimum. Other helpers read and write the
 * color matrix and the front LUT, or query and reset picture settings. No state is kept here;
 * calls go to whichever monitor control is current at that moment.
 */
#include "logic/MCMonitorUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "logic/MCMonitorControl.h"
#include "logic/MCToneCurve.h"
#include "tseq/MCResultCodes.h"

namespace {

using Feature = MCMonitorControl::Feature;

MCMonitorControl& dx() { return MCMonitorControl::current(); }

// The library's own code is dropped: the step only needs to know monitor control failed.
void check(int32_t result)
{
    if (dxIsFailure(result))
        MCThrow(MCCode::MonitorFailed);
}

bool productIs(const char* product, std::initializer_list<const char*> names)
{
    // A string cannot be built from a null pointer, hence the test. The whole name must match, so
    // a longer name that only begins with a listed one does not count.
    const std::string p = product ? product : "";
    return std::any_of(names.begin(), names.end(), [&p](const char* n) { return p == n; });
}

bool isCalibrationPreset(int32_t preset) { return preset == 28 || preset == 29 || preset == 30; }

struct BrightnessRange {
    long max = 0;
    long min = 0;
};

BrightnessRange brightnessRange(const char* s, const char* p)
{
    BrightnessRange r;
    check(dx().getRangeBrightnessForStep(s, p, &r.max, &r.min));
    return r;
}

long contrastMax(const char* s, const char* p)
{
    long max = 0;
    check(dx().getRangeContrastForStep(s, p, &max, nullptr));
    return max;
}

} // namespace

// Where flavors exist, only flavor 1 qualifies; elsewhere any preset except 28, 29 and 30 does. A
// failed query answers false instead of throwing.
bool MCSupportsCandelaForCurrentMode(const char* s, const char* p)
{
    if (!dx().supported(s, p, Feature::Candela))
        return false;
    if (dx().supported(s, p, Feature::Flavor)) {
        int32_t flavor = 0;
        return !dxIsFailure(dx().getFlavor(s, p, &flavor)) && flavor == 1;
    }
    int32_t preset = -1;
    return !dxIsFailure(dx().getPresetMode(s, p, &preset)) && !isCalibrationPreset(preset);
}

bool MCSupportsContrastForCurrentMode(const char* s, const char* p)
{
    if (!dx().supported(s, p, Feature::Contrast))
        return false;
    if (dx().supported(s, p, Feature::Mode)) {
        // The start value 0 is not the flavor looked for, so it means no contrast unless the
        // monitor reports 2.
        int32_t flavor = 0;
        dx().getFlavor(s, p, &flavor);
        return flavor == 2;
    }
    int32_t preset = -1;
    dx().getPresetMode(s, p, &preset);
    if (isCalibrationPreset(preset))
        return true;
    // For presets other than the calibration ones, byte 1 of the monitor's record decides, and a
    // failed query counts as no.
    unsigned char record[12] = {};
    if (dxIsFailure(dx().getPMInformation(s, p, preset, record)))
        return false;
    return record[1] != 0;
}

double MCGetCandela(const char* s, const char* p)
{
    double candela = 0.0;
    // The call takes a second output, which is not read here.
    int32_t unused = MCCode::Unexpected;
    check(dx().getCandela(s, p, &candela, &unused));
    return candela;
}

int64_t MCGetBrightnessRaw(const char* s, const char* p)
{
    long step = 0;
    check(dx().getBrightnessForStep(s, p, &step));
    return step;
}

void MCSetBrightnessRaw(const char* s, const char* p, long step) { check(dx().setBrightnessForStep(s, p, step)); }

void MCSetBrightnessRatioRaw(const char* s, const char* p, double ratio)
{
    check(dx().setBrightnessForPercentage(s, p, ratio));
}

long MCGetMaxBrightnessRaw(const char* s, const char* p)
{
    long max = 0;
    check(dx().getRangeBrightnessForStep(s, p, &max, nullptr));
    return max;
}

long MCGetMinBrightnessRaw(const char* s, const char* p)
{
    long min = 0;
    check(dx().getRangeBrightnessForStep(s, p, nullptr, &min));
    return min;
}

long MCGetMaxBrightness(const char* s, const char* p) { return MCGetMaxBrightnessRaw(s, p); }

// In contrast mode the scale reaches below the brightness minimum by half the contrast range, in
// whole steps. With a brightness minimum of 0 and contrast from 0 to 255, the result is 0 - 127 =
// -127.
long MCGetMinBrightness(const char* s, const char* p)
{
    const bool contrastMode = MCSupportsContrastForCurrentMode(s, p);
    const long bmin = brightnessRange(s, p).min;
    if (!contrastMode)
        return bmin;
    long cmax = 0, cmin = 0;
    check(dx().getRangeContrastForStep(s, p, &cmax, &cmin));
    return bmin - (cmax - cmin) / 2;
}

// Contrast counts only when brightness rests at its minimum. With a minimum of 0, a contrast
// maximum of 255 and a contrast of 200, the answer is 200 - 255 + 0 = -55. Full contrast gives the
// minimum itself, so the two parts of the scale join without a jump.
long MCGetBrightness(const char* s, const char* p)
{
    const long raw = static_cast<long>(MCGetBrightnessRaw(s, p));
    if (!MCSupportsContrastForCurrentMode(s, p))
        return raw;
    const long bmin = brightnessRange(s, p).min;
    if (raw != bmin)
        return raw;
    const long cmax = contrastMax(s, p);
    long c = 0;
    check(dx().getContrastForStep(s, p, &c));
    return c - cmax + bmin;
}

// Inverse of MCGetBrightness: with a brightness minimum of 0 and a contrast maximum of 255, the
// value -55 sets contrast to 255 - 55 = 200 and brightness to its lowest.
void MCSetBrightness(const char* s, const char* p, long value)
{
    if (!MCSupportsContrastForCurrentMode(s, p)) {
        MCSetBrightnessRaw(s, p, value);
        return;
    }
    const long bmin = brightnessRange(s, p).min;
    const long cmax = contrastMax(s, p);
    if (value >= bmin) {
        // Contrast has to go back to full, or a contrast lowered by an earlier call would still
        // darken the picture.
        check(dx().setContrastForPercentage(s, p, 1.0));
        MCSetBrightnessRaw(s, p, value);
    } else {
        check(dx().setContrastForStep(s, p, cmax - (bmin - value)));
        MCSetBrightnessRatioRaw(s, p, 0.0);
    }
}

// Measured over the joined scale, so in contrast mode ratio 0 lies below the brightness minimum.
// On a scale from -127 to 255, the value 64 gives 191 / 382 = 0.5. The maximum must be above the
// minimum for the quotient to mean anything.
double MCGetBrightnessRatio(const char* s, const char* p)
{
    const double value = static_cast<double>(MCGetBrightness(s, p));
    const double min = static_cast<double>(MCGetMinBrightness(s, p));
    const double max = static_cast<double>(MCGetMaxBrightnessRaw(s, p));
    return (value - min) / (max - min);
}

void MCSetBrightnessRatio(const char* s, const char* p, double ratio)
{
    const long min = MCGetMinBrightness(s, p);
    const long max = MCGetMaxBrightnessRaw(s, p);
    // Adding 0.5 before cutting off the fraction rounds to the nearest step for ratios from 0 up.
    // On a scale from -127 to 255, ratio 0.25 gives 95.5 + 0.5 = 96, so -31 is set.
    MCSetBrightness(s, p, min + static_cast<long>(std::trunc(static_cast<double>(max - min) * ratio + 0.5)));
}

bool MCIsBrightnessBitsEqualOrLarger(const char* s, const char* p, long bits)
{
    const long max = MCGetMaxBrightnessRaw(s, p);
    // The largest number of that many bits must fit: 8 bits need a maximum of at least 255, 10
    // bits one of 1023.
    return std::llround(std::pow(2.0, static_cast<double>(bits))) - 1 <= max;
}

// Answers b when the brightness maximum reaches the threshold and a when it stays below.
long MCGetValueForBrightness(const char* s, const char* p, long threshold, long a, long b)
{
    return MCGetMaxBrightnessRaw(s, p) >= threshold ? b : a;
}

long MCGetContrastRaw(const char* s, const char* p)
{
    // The -1 marks a mode without contrast; a failed read throws instead, so the two can be told
    // apart.
    if (!MCSupportsContrastForCurrentMode(s, p))
        return -1;
    long step = 0;
    check(dx().getContrastForStep(s, p, &step));
    return step;
}

int64_t MCGetUsageTime(const char* s, const char* p)
{
    int64_t time = 0;
    check(dx().getUsageTime(s, p, &time));
    return time;
}

bool MCNeedsFlatfieldTCOff(const char*, const char* product)
{
    return productIs(product, {"RK112", "RK115", "RK121", "RK123"});
}

// A model that needs the compensation off is left out here even if it supports the status, so the
// two questions are never both answered yes.
bool MCNeedsFlatfieldTCUpdate(const char* s, const char* p)
{
    return dx().supported(s, p, Feature::FlatfieldTCStatus) && !MCNeedsFlatfieldTCOff(s, p);
}

void MCEnableFlatfieldAndGammaTemperatureCompensation(const char* s, const char* p, unsigned waitMs)
{
    // Only MCCode::TimedOut counts as success here.
    const auto ok = [](int32_t r) {
        return r >= 0 || static_cast<uint32_t>(r) == static_cast<uint32_t>(MCCode::TimedOut);
    };
    // Gamma compensation is tried only after the flatfield call succeeded or timed out. Nothing is
    // thrown either way, and the wait is skipped when the gamma call failed or waitMs is 0.
    if (!ok(dx().setFlatfieldTCStatus(s, p, 1)))
        return;
    const int32_t gamma = dx().setGammaTCStatus(s, p, 1);
    if (waitMs != 0 && ok(gamma))
        dx().wait(waitMs);
}

// Does nothing on a monitor without the setting, so callers need not ask first.
void MCSetFlatfieldBrightImproveSetting(const char* s, const char* p, int8_t value)
{
    if (dx().supported(s, p, Feature::FlatfieldBrightImproveSetting))
        check(dx().setFlatfieldBrightImproveSetting(s, p, value));
}

void MCSetFlatfieldBrightImproveSettingDefault(const char* s, const char* p)
{
    // Unlike the setter above, this one drops the result and does not throw.
    if (dx().supported(s, p, Feature::FlatfieldBrightImproveSetting))
        dx().setFlatfieldBrightImproveSettingDefault(s, p);
}

// Returns the media emulation that was selected, for MCRestoreMediaEmulation to put back later. A
// monitor without that feature yields a default-made selection. Each change is followed by a wait,
// 200 ms for the selection and 1000 ms for the reset.
MCMediaEmulation MCReset3DLUT(const char* s, const char* p)
{
    MCMediaEmulation selection;
    if (dx().supported(s, p, Feature::MediaEmu)) {
        uint32_t first = 0xFFFFFFFFu, second = 0xFFFFFFFFu;
        // The old selection has to be read before the next set overwrites it.
        check(dx().getMediaEmuSelection(s, p, &first, &second));
        selection.first = first;
        selection.second = second;
        check(dx().setMediaEmuSelection(s, p, 0xFFFFFFFFu, 0xFFFFFFFFu));
        dx().wait(200);
    }
    if (dx().supported(s, p, Feature::ThreeDLUT)) {
        check(dx().reset(s, p, 3));
        dx().wait(1000);
    }
    return selection;
}

void MCRestoreMediaEmulation(const char* s, const char* p, const MCMediaEmulation& selection)
{
    if (!dx().supported(s, p, Feature::MediaEmu))
        return;
    // The result is dropped, so restoring does not throw, and the wait follows in either case.
    dx().setMediaEmuSelection(s, p, selection.first, selection.second);
    dx().wait(200);
}

void MCResetColorMatrix(const char* s, const char* p)
{
    uint16_t count = 0;
    dx().getColorMatrixCount(s, p, &count);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // With a count of 0 no matrix is written. The first failed write throws and leaves the later
    // matrices as they were.
    for (unsigned i = 0; i < count; ++i)
        check(dx().setColorMatrix(s, p, static_cast<uint16_t>(i), identity));
}

// Picks the middle matrix, or the lower of two middle ones: a count of 3 gives 1, 4 gives 1 and 5
// gives 2. Counts of 0 and 1 give 0. The matrix getters and setters below all use this index, so a
// read and a write meet the same matrix.
int MCGetColorMatrixIndex(const char* s, const char* p)
{
    uint16_t count = 0;
    check(dx().getColorMatrixCount(s, p, &count));
    return count >= 2 ? (count - 1) / 2 : 0;
}

matrixtmp<double> MCGetColorMatrix(const char* s, const char* p)
{
    const auto index = static_cast<uint16_t>(MCGetColorMatrixIndex(s, p));
    double values[9] = {};
    check(dx().getColorMatrix(s, p, index, values));
    return matrixtmp<double>(values, 3, 3);
}

void MCSetColorMatrix(const char* s, const char* p, const matrixtmp<double>& m)
{
    const auto index = static_cast<uint16_t>(MCGetColorMatrixIndex(s, p));
    double values[9] = {};
    m.copyToArray(values, 9);
    check(dx().setColorMatrix(s, p, index, values));
}

// Reads the monitor's integers without turning them into doubles. The pointer carries no length,
// so the caller must provide room for nine entries.
void MCGetColorMatrix(const char* s, const char* p, int16_t* values)
{
    const auto index = static_cast<uint16_t>(MCGetColorMatrixIndex(s, p));
    check(dx().getColorMatrixDirect(s, p, index, values));
}

// Takes nine integers in the form that the integer getter above delivers.
void MCSetColorMatrix(const char* s, const char* p, const int16_t* values)
{
    const auto index = static_cast<uint16_t>(MCGetColorMatrixIndex(s, p));
    check(dx().setColorMatrixDirect(s, p, index, values));
}

void MCSetLUT(const char* s, const char* p, double gamma, size_t size)
{
    std::vector<double> lut(size);
    for (size_t i = 0; i < size; ++i)
        lut[i] = std::pow(static_cast<double>(i) / static_cast<double>(size - 1), gamma);
    MCSetLUT(s, p, lut, lut, lut);
}

void MCSetLUT(const char* s, const char* p, const std::vector<double>& lut) { MCSetLUT(s, p, lut, lut, lut); }

void MCSetLUT(const char* s, const char* p, const std::vector<double>& red, const std::vector<double>& green,
              const std::vector<double>& blue)
{
    // The common length of the three channels selects the bit depth. Unequal channels or any
    // length other than 256, 1024 or 4096 throw before the monitor is called.
    const size_t n = red.size();
    if (green.size() != n || blue.size() != n)
        MCThrow(MCCode::Missing);
    int bits;
    switch (n) {
    case 256: bits = 8; break;
    case 1024: bits = 10; break;
    case 4096: bits = 12; break;
    default: MCThrow(MCCode::Missing);
    }
    const int32_t count = static_cast<int32_t>(n);
    if (dx().supported(s, p, Feature::LuminanceWarning)) {
        // Clipping changes the tables in place, so it works on copies and the caller's vectors
        // stay as they were.
        std::vector<double> r = red, g = green, b = blue;
        MCApplyLUTClipping(r);
        MCApplyLUTClipping(g);
        MCApplyLUTClipping(b);
        check(dx().setFrontLUT(s, p, bits, r.data(), g.data(), b.data(), count));
        return;
    }
    check(dx().setFrontLUT(s, p, bits, red.data(), green.data(), blue.data(), count));
}

void MCGetLUT(const char* s, const char* p, std::vector<double>& red, std::vector<double>& green,
              std::vector<double>& blue, bool clip)
{
    // The lengths the vectors arrive with select the bit depth, so this must come before the
    // resizing. One vector of 1024 entries is enough for 10 bits, else one of 4096 for 12; other
    // lengths, empty ones included, mean 8. The number of entries read comes from the monitor
    // instead.
    const auto anyOf = [&](size_t n) { return red.size() == n || green.size() == n || blue.size() == n; };
    const int bits = anyOf(1024) ? 10 : anyOf(4096) ? 12 : 8;
    const int32_t count = dx().getFrontLUTSize(s, p);
    // A negative size is a failure code, not a table length.
    if (count < 0)
        MCThrow(MCCode::MonitorFailed);
    red.resize(static_cast<size_t>(count));
    green.resize(static_cast<size_t>(count));
    blue.resize(static_cast<size_t>(count));
    check(dx().getFrontLUT(s, p, bits, red.data(), green.data(), blue.data(), count));
    // Clamping applies to the same monitors for which MCSetLUT clips its tables.
    if (clip && count != 0 && dx().supported(s, p, Feature::LuminanceWarning)) {
        for (auto* v : {&red, &green, &blue})
            for (double& x : *v)
                x = std::clamp(x, 0.0, 1.0);
    }
}

bool MCSupportsSelfCorrection(const char* s, const char* p) { return dx().supported(s, p, Feature::SelfCorrection); }

bool MCSupportsStandardModeCalibrationWithSelfCorrection(const char*, const char* product)
{
    return productIs(product, {"RK122", "RK124"});
}

namespace {

// Monitors with preset modes are asked by function number for the current preset; others deliver a
// record for the current mode, in which a nonzero byte means yes. A failed query answers no. The
// featureByte index must lie within 0 to 31.
bool supportsPictureFunction(const char* s, const char* p, int32_t pmFunction, int featureByte)
{
    if (dx().supported(s, p, Feature::PresetMode)) {
        int32_t preset = -1;
        if (dxIsFailure(dx().getPresetMode(s, p, &preset)))
            return false;
        return dx().supportedPMFunction(s, p, preset, pmFunction);
    }
    int32_t mode = 0;
    if (dxIsFailure(dx().getMode(s, p, &mode)))
        return false;
    unsigned char record[32] = {};
    if (dxIsFailure(dx().getSupportedFeature(s, p, mode, record)))
        return false;
    return record[featureByte] != 0;
}

} // namespace

// Hue uses 5 both as function number and as record byte, and saturation uses 4 for both.
bool MCSupportsHue(const char* s, const char* p) { return supportsPictureFunction(s, p, 5, 5); }

bool MCSupportsSaturation(const char* s, const char* p) { return supportsPictureFunction(s, p, 4, 4); }
