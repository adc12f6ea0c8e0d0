// The engine's monitor services: colour matrix, brightness scales, look-up tables, target curves, results.
#include "calibrator/MonitorCalibrator.h"

#include <cmath>

#include "calibration/ACalibrationUtil.h"
#include "calibrator/CalibratorSupport.h"
#include "calutils/CalibrationUtils.h"
#include "dxc/DxCtrl.h"

namespace vora {

using namespace calibrator_detail;

// Picks the middle slot of the monitor's colour matrices, the lower middle for an even count: 5
// gives index 2, 4 gives index 1. A count of 0 or 1 gives index 0. The four matrix getters and
// setters below go through this, so they address the same slot as long as the count stays the
// same.
uint16_t MonitorCalibrator::getDirectMatrixIndex()
{
    uint16_t n = 0;
    monitorRead(DxCtrlGetColorMatrixCount(serial.c_str(), product.c_str(), &n));
    return n > 1 ? static_cast<uint16_t>((n - 1) / 2) : 0;
}

matrixtmp<double> MonitorCalibrator::getDirectMatrix()
{
    const uint16_t index = getDirectMatrixIndex();
    double m[9] = {};
    monitorRead(DxCtrlGetColorMatrix(serial.c_str(), product.c_str(), index, m));
    return matrixtmp<double>(m, 3, 3);
}

void MonitorCalibrator::setDirectMatrix(const matrixtmp<double>& m)
{
    const uint16_t index = getDirectMatrixIndex();
    double v[9] = {};
    // The copy is checked before anything is sent, so a matrix that does not yield nine values
    // leaves the monitor untouched.
    if (!m.copyToArray(v, 9))
        throw twerror_exception(TWCode::kMonitorFailure);
    monitorCall(DxCtrlSetColorMatrix(serial.c_str(), product.c_str(), index, v));
}

// The same slot as getDirectMatrix(), but as nine shorts passed through unscaled. The
// pointer-to-array parameter makes the compiler reject buffers of another length.
void MonitorCalibrator::getDirectMatrixDirect(short (*values)[9])
{
    const uint16_t index = getDirectMatrixIndex();
    monitorRead(DxCtrlGetColorMatrixDirect(serial.c_str(), product.c_str(), index, *values));
}

void MonitorCalibrator::setDirectMatrixDirect(const short (*values)[9])
{
    const uint16_t index = getDirectMatrixIndex();
    monitorCall(DxCtrlSetColorMatrixDirect(serial.c_str(), product.c_str(), index, *values));
}

// Writes the identity to each slot, not just the middle one the other matrix methods use. A
// failure partway leaves the earlier slots already reset.
void MonitorCalibrator::resetDirectMatrix()
{
    uint16_t n = 0;
    monitorRead(DxCtrlGetColorMatrixCount(serial.c_str(), product.c_str(), &n));
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (uint16_t i = 0; i < n; ++i)
        monitorCall(DxCtrlSetColorMatrix(serial.c_str(), product.c_str(), i, id));
}

long MonitorCalibrator::getRawBrightness()
{
    long b = 0;
    monitorRead(DxCtrlGetBrightnessForStep(serial.c_str(), product.c_str(), &b));
    return b;
}

void MonitorCalibrator::setRawBrightness(long b)
{
    monitorCall(DxCtrlSetBrightnessForStep(serial.c_str(), product.c_str(), b));
}

long MonitorCalibrator::getMaxRawBrightness()
{
    long max = 0, min = 0;
    monitorRead(DxCtrlGetRangeBrightnessForStep(serial.c_str(), product.c_str(), &max, &min));
    return max;
}

long MonitorCalibrator::getMinRawBrightness()
{
    long max = 0, min = 0;
    monitorRead(DxCtrlGetRangeBrightnessForStep(serial.c_str(), product.c_str(), &max, &min));
    return min;
}

long MonitorCalibrator::getMaxBrightness() { return getMaxRawBrightness(); }

// Lower end of the extended brightness scale. With contrast support the scale continues below the
// raw minimum by half the contrast span: raw minimum 0 and contrast 0 to 100 give -50. Without it,
// this is the raw minimum.
long MonitorCalibrator::getMinBrightness()
{
    long min = getMinRawBrightness();
    if (DxCtrlSupportedContrast(serial.c_str(), product.c_str()) == 1) {
        long cmax = 0, cmin = 0, third = 0;
        monitorRead(DxCtrlGetRangeContrastForStep(serial.c_str(), product.c_str(), &cmax, &cmin, &third));
        min -= (cmax - cmin) / 2;
    }
    return min;
}

// Inverse of setBrightness(): reads a position on the extended scale, which may lie below the raw
// minimum.
long MonitorCalibrator::getBrightness()
{
    const long b = getRawBrightness();
    if (DxCtrlSupportedContrast(serial.c_str(), product.c_str()) != 1)
        return b;
    const long minB = getMinRawBrightness();
    // Contrast counts only while raw brightness sits at its minimum; above that the raw value is
    // the position.
    if (b != minB)
        return b;
    long contrast = 0, cmax = 0, cmin = 0, third = 0;
    monitorRead(DxCtrlGetContrastForStep(serial.c_str(), product.c_str(), &contrast));
    monitorRead(DxCtrlGetRangeContrastForStep(serial.c_str(), product.c_str(), &cmax, &cmin, &third));
    // Contrast at its maximum gives exactly minB, and each step lower goes one below it. With minB
    // 0 and cmax 100, contrast 50 reads as -50.
    return contrast + minB - cmax;
}

// Moves along one scale made of two controls: raw brightness from its minimum upwards, contrast
// below that. The value is not clamped here.
void MonitorCalibrator::setBrightness(long b)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (DxCtrlSupportedContrast(s, p) != 1) {
        setRawBrightness(b);
        return;
    }
    const long minB = getMinRawBrightness();
    if (b < minB) {
        long cmax = 0, cmin = 0, third = 0;
        monitorRead(DxCtrlGetRangeContrastForStep(s, p, &cmax, &cmin, &third));
        // The shortfall below minB is taken off maximum contrast: b = -50 with minB 0 and cmax 100
        // sets contrast 50. Brightness then goes to its bottom, where getBrightness() takes
        // contrast into account.
        monitorCall(DxCtrlSetContrastForStep(s, p, b + cmax - minB));
        monitorCall(DxCtrlSetBrightnessForPercentage(s, p, 0.0));
    } else {
        // Contrast must return to full first, since an earlier call may have lowered it. Otherwise
        // the panel would stay dimmed, and at b == minB getBrightness() would report a position
        // below b.
        monitorCall(DxCtrlSetContrastForPercentage(s, p, 1.0));
        setRawBrightness(b);
    }
}

double MonitorCalibrator::getBrightnessRatio()
{
    const long min = getMinBrightness();
    const long max = getMaxBrightness();
    return static_cast<double>(getBrightness() - min) / static_cast<double>(max - min);
}

void MonitorCalibrator::setBrightnessRatio(double r)
{
    const long min = getMinBrightness();
    const long max = getMaxBrightness();
    // Adding 0.5 before truncating rounds to the nearest step. The offset is rounded before min is
    // added, so a negative min does not skew it: for -50 to 100 and r = 0.25, 37.5 becomes 38 and
    // the position is -12.
    setBrightness(min + static_cast<long>(std::trunc(static_cast<double>(max - min) * r + 0.5)));
}

// The table length requested follows the target's red curve, whatever the lengths of the other
// two.
void MonitorCalibrator::getLut(std::vector<double>& r, std::vector<double>& g, std::vector<double>& b)
{
    GetCurrentLut(serial, product, static_cast<unsigned>(target.trcR.size()),
                  DxCtrlPresetMode{getPresetModeForCalibration()}, r, g, b);
}

void MonitorCalibrator::setLut(const std::vector<double>& r, const std::vector<double>& g, const std::vector<double>& b)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const size_t n = r.size();
    // Unequal lengths are refused before any channel is written.
    if (g.size() != n || b.size() != n)
        throw twerror_exception(TWCode::kNotAccepted);
    if (n == 256) {
        // The 256-value tables go out one channel per call, numbered 5 to 7 in preset mode 10 and
        // 1 to 3 otherwise. If a later call fails, the earlier channels have already changed.
        const int base = getPresetModeForCalibration() == 10 ? 5 : 1;
        monitorCall(DxCtrlSetLUT(s, p, base, r.data(), nullptr));
        monitorCall(DxCtrlSetLUT(s, p, base + 1, g.data(), nullptr));
        monitorCall(DxCtrlSetLUT(s, p, base + 2, b.data(), nullptr));
        return;
    }
    // A 1024-value table goes out as one call for all three channels, and only if the monitor
    // reports 10-bit support. Without that support it ends in the exception below, as does any
    // other length, including empty.
    if (n == 1024 && supported(DxCtrlSupportedLUT10bit(s, p))) {
        monitorCall(DxCtrlSetFrontLUT(s, p, 10, r.data(), g.data(), b.data(), 1024));
        return;
    }
    throw twerror_exception(TWCode::kNotAccepted);
}

// Builds one table per channel from its gamma type. Lengths can differ between channels, because a
// given curve keeps its own length while a power table has 256 values; setLut() refuses such a
// mix.
void MonitorCalibrator::calcTargetRGBTRC(const CPCalibrationTarget& t, double whiteY, double blackY,
                                         std::vector<double>& r, std::vector<double>& g, std::vector<double>& b)
{
    struct Channel {
        int32_t type;
        const std::vector<double>* curve;
        std::vector<double>* out;
    };
    const Channel channels[3] = {{t.gammaTypeR, &t.trcR, &r}, {t.gammaTypeG, &t.trcG, &g}, {t.gammaTypeB, &t.trcB, &b}};
    for (const Channel& c : channels) {
        // A table the caller has already filled is kept, so vectors must be empty to receive fresh
        // curves.
        if (!c.out->empty())
            continue;
        if (c.type == CPTargetGammaCurve) {
            *c.out = *c.curve;
        } else if (c.type == CPTargetGammaLStar) {
            // Only this type depends on the white and black luminance, so those must be measured
            // before it is used.
            CalcLStarTRC(whiteY, blackY, *c.out);
        } else {
            // The exponent is the curve's first value; without one there is no curve to build.
            if (c.curve->empty())
                throw twerror_exception(TWCode::kMonitorFailure);
            *c.out = powerTable(256, c.curve->front());
        }
    }
}

void MonitorCalibrator::updateBrightnessResult()
{
    // Stores the raw step, not the extended position; contrastStep carries the part below the raw
    // minimum, or -1 where there is no contrast control.
    result.brightnessStep = static_cast<int32_t>(getRawBrightness());
    if (DxCtrlSupportedContrast(serial.c_str(), product.c_str()) == 1) {
        long contrast = 0;
        monitorRead(DxCtrlGetContrastForStep(serial.c_str(), product.c_str(), &contrast));
        result.contrastStep = static_cast<int32_t>(contrast);
    } else {
        result.contrastStep = -1;
    }
}

void MonitorCalibrator::updateGainResult()
{
    double m[9] = {};
    getDirectMatrix().copyToArray(m, 9);
    // A row's sum is that channel's output for full white input, so the identity gives gains of 1,
    // 1, 1, and a diagonal of 0.9, 1, 0.8 gives just those values.
    result.gainR = m[0] + m[1] + m[2];
    result.gainG = m[3] + m[4] + m[5];
    result.gainB = m[6] + m[7] + m[8];
}

void MonitorCalibrator::updateLUTResult()
{
    std::vector<double> r, g, b;
    // Read back from the monitor, so the result holds what it reports rather than what was sent.
    getLut(r, g, b);
    result.lutR = r;
    result.lutG = g;
    result.lutB = b;
}

void MonitorCalibrator::updateGamutResult() { result.gamutMatrix = gamutMatrix; }

void MonitorCalibrator::updateMeasurementResult()
{
    result.measuredRed = calibratedRed;
    result.measuredGreen = calibratedGreen;
    result.measuredBlue = calibratedBlue;
    result.measuredWhite = calibratedWhite;
    result.measuredBlack = calibratedBlack;
}

// Uses the calibrated white and black luminance, so these must be current before an L* target is
// built. Non-empty vectors are left as they are.
void MonitorCalibrator::getTargetTRC(std::vector<double>& r, std::vector<double>& g, std::vector<double>& b)
{
    calcTargetRGBTRC(target, calibratedWhite.Y, calibratedBlack.Y, r, g, b);
}

// The delegate's result code is dropped, so a failed reset does not end the run.
void MonitorCalibrator::resetMeasurementTime() { delegate->ResetMeasurementTime(&measurementTime); }

// Unlike most services here, this returns a code instead of throwing. Where the support query
// answers anything but 1, that answer is returned and nothing is set, so the caller decides
// whether it matters.
int32_t MonitorCalibrator::stopFlatfieldTemperatureCompensation()
{
    const int support = DxCtrlSupportedFlatfieldTCStatus(serial.c_str(), product.c_str());
    if (support != 1)
        return support;
    return DxCtrlSetFlatfieldTCStatus(serial.c_str(), product.c_str(), 2);
}

int32_t MonitorCalibrator::restartFlatfieldTemperatureCompensation()
{
    const int support = DxCtrlSupportedFlatfieldTCStatus(serial.c_str(), product.c_str());
    if (support != 1)
        return support;
    return DxCtrlSetFlatfieldTCStatus(serial.c_str(), product.c_str(), 3);
}

} // namespace vora
