/*
 * Runs a full calibration with a sensor whose readings are corrected by data for a given white.
 * calibrate() passes an ordered list of steps and a cleanup to runWithSensor. The steps change
 * that correlation white as the screen's white changes, since later readings depend on it. The two
 * brightness methods choose the white for the rest of the run and leave it in correlationTarget.
 * Non-zero delegate codes and failed monitor settings travel as exceptions, so a failing step
 * skips those after it.
 */
#include "sensorcalibrators/MonitorCalibratorG2Sensor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "TWResultCodes.h"
#include "calibration/ABrightnessCalibration.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "sensorcalibrators/SensorEngineSupport.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"

namespace vora {

using namespace sensor_engine;

// All setup goes through init(), so a default-constructed engine can be set up later, or again for
// another monitor, by the same call.
MonitorCalibratorG2Sensor::MonitorCalibratorG2Sensor(const std::string& serial_, const std::string& product_,
                                                     const CPCalibrationTarget& target_,
                                                     const CPCalibrationThreshold& threshold_,
                                                     MonitorCalibratorDelegateInterface* delegate_,
                                                     MonitorCalibratorG2DelegateInterface* sensorDelegate_)
{
    init(serial_, product_, target_, threshold_, delegate_, sensorDelegate_);
}

void MonitorCalibratorG2Sensor::prepareG2Sensor()
{
    delegateCall(sensorDelegate->prepareSensor());
    showColorPatch(blackPatch());
}

void MonitorCalibratorG2Sensor::setCorrelationData(bool keep9Points, const colour* white)
{
    delegateCall(sensorDelegate->setCorrelationData(keep9Points, white));
}

void MonitorCalibratorG2Sensor::setBacklight(double fraction)
{
    dxCheck(DxCtrlSetBrightnessForPercentage(serial.c_str(), product.c_str(), fraction));
}

void MonitorCalibratorG2Sensor::setContrast(double fraction)
{
    dxCheck(DxCtrlSetContrastForPercentage(serial.c_str(), product.c_str(), fraction));
}

colour MonitorCalibratorG2Sensor::targetWhiteAtBrightness() const
{
    // Y, x and y must be filled before the conversion, which derives X and Z from them: Y = 120
    // with x = y = 0.3 gives X = 120 and Z = 160.
    colour c{};
    c.Y = target.brightness;
    c.x = target.white.x;
    c.y = target.white.y;
    Colour_Yxy2XZ(&c);
    return c;
}

int32_t MonitorCalibratorG2Sensor::calibrate()
{
    // Shared by reference between the steps and the cleanup. It turns true only after
    // storeBlackInsertion() returns, so an exception up to that point leaves black insertion
    // unwritten by the cleanup.
    bool blackInsertionStored = false;
    const auto restore = [this, &blackInsertionStored](int32_t& code) {
        sensorDelegate->setCorrelationData(true, nullptr); // back to the sensor's plain correlation
        // Only a state that was read can be put back; writing the cleared flag would switch it off.
        if (blackInsertionStored) {
            // A code the run already carries is kept: a cancelled run whose restore also fails
            // still reports the cancellation.
            try {
                restoreBlackInsertion();
            } catch (const dxerror_exception&) {
                // The run went through, but the monitor is not as it was: report it.
                if (code == 0)
                    code = static_cast<int32_t>(vora::kErrorGeneral);
            }
        }
    };
    return runWithSensor(
        [this, &blackInsertionStored] {
            reset3DLUT();
            checkCancel();
            // The state must be stored before stopBlackInsertion(), or the cleanup would put back
            // the switched-off state.
            storeBlackInsertion();
            blackInsertionStored = true;
            stopBlackInsertion();
            prepareG2Sensor();
            initializeMonitor();
            // Drops any earlier white so that the position check, which supplies the next one, is
            // not read through old correlation data.
            setCorrelationData(false, nullptr);
            checkSensorPosition(); // keeps the white it saw with the sensor in place as nativeWhite
            setCorrelationData(true, &nativeWhite);
            measureNativeColors();
            setInitialGain();
            adjustBrightness();
            adjustGain();
            adjustBlack();
            adjustGamut();
            adjustGrayBalance();
            measureCalibratedColors();
            set6ColorSetting();
            setCalibrationExecutionTime();
            setBackLightLightingTime();
        },
        restore);
}

// Type 0 takes full brightness, type 1 the lowest backlight at half contrast, and type 2 searches
// for target.brightness.
void MonitorCalibratorG2Sensor::adjustBrightnessForStablePanel()
{
    const colour white = whitePatch();
    reportPhase(CalibrationPhaseBrightnessBegin);
    colour correlationWhite{};
    switch (target.brightnessType) {
    case 0:
        setBrightnessRatio(1.0);
        settle(500);
        correlationWhite = measureColorPatch(white);
        setCorrelationData(true, &correlationWhite);
        break;
    case 1:
        setBacklight(0.0);
        setContrast(1.0);
        // The correlation white is read at full contrast; the contrast is halved only afterwards,
        // so the final, darker white is not the one recorded.
        settle(6000);
        correlationWhite = measureColorPatch(white);
        setCorrelationData(true, &correlationWhite);
        setBacklight(0.0);
        setContrast(0.5);
        break;
    case 2: {
        // Set before the first reading, so both ends of the backlight range are measured with the
        // same correlation.
        correlationWhite = targetWhiteAtBrightness();
        setCorrelationData(true, &correlationWhite);
        setBrightnessRatio(1.0);
        settle(500);
        const colour top = measureColorPatch(white);
        setBacklight(0.0);
        setContrast(1.0);
        settle(7000);
        const colour bottom = measure();
        reportProgress(CalibrationPhaseNone, white, bottom);

        // At or above the lowest backlight the backlight reaches the target; below it the contrast.
        const bool backlightRange = target.brightness >= bottom.Y;
        double hi = top.Y, lo = bottom.Y;
        if (!backlightRange) {
            // The sensor now works with the measured lowest white, but correlationWhite keeps the
            // target white, and that is what gets recorded.
            setCorrelationData(true, &bottom);
            const colour a = measure();
            reportProgress(CalibrationPhaseNone, white, a);
            setBrightnessRatio(0.0);
            settle(1000);
            const colour b = measure();
            reportProgress(CalibrationPhaseNone, white, b);
            hi = a.Y;
            lo = b.Y;
        }
        // Both ends are known before the first round: ratio 1 gave hi, and ratio 0 gave lo. With a
        // target of 18 and a lowest white of 25, these are the readings at full and half contrast.
        std::vector<ABrightnessRecord> history{{1.0, hi}};
        double ratio = 0.0;
        double measured = lo;
        for (int round = 0; round < 20; ++round) {
            const double previous = ratio;
            if (BrightnessCalibration(target.brightness, measured, threshold.brightnessTolerance, history, &ratio))
                break;
            double k = 6.0;
            if (backlightRange) {
                setBacklight(ratio);
            } else {
                // Maps ratio 0..1 to contrast 50..100 %, so 0.6 gives 80 %.
                setContrast(0.5 + 0.5 * ratio);
                k = 1.0;
            }
            // The wait grows with the cube root of the move, plus one second: a move of 0.125
            // waits 4000 ms for the backlight and 1500 ms for the contrast.
            settle(brightnessSettleMs(ratio - previous, k));
            const colour m = measure();
            measured = m.Y;
            reportProgress(CalibrationPhaseNone, white, m);
        }
        break;
    }
    default: throw dxerror_exception(TWCode::kMonitorFailure);
    }
    correlationTarget = correlationWhite;
    updateBrightnessResult();
    reportPhase(CalibrationPhaseBrightnessEnd);
}

void MonitorCalibratorG2Sensor::adjustBrightnessForUnstablePanel()
{
    const colour white = whitePatch();
    reportPhase(CalibrationPhaseBrightnessBegin);
    colour correlationWhite{};
    switch (target.brightnessType) {
    case 0:
        correlationWhite = measureColorPatch(white);
        setCorrelationData(true, &correlationWhite);
        break;
    case 1:
        // Measured before dimming, so the recorded white is the one at the brightness found on
        // entry.
        correlationWhite = measureColorPatch(white);
        setCorrelationData(true, &correlationWhite);
        setBrightnessRatio(0.0);
        settle(500);
        break;
    case 2: {
        correlationWhite = targetWhiteAtBrightness();
        setCorrelationData(true, &correlationWhite);
        const bool reached = adjustBrightnessForUnstablePanelHelper(&MonitorCalibratorG2Sensor::setRawBrightness,
                                                                    &MonitorCalibratorG2Sensor::getRawBrightness,
                                                                    getMaxRawBrightness(), getMinRawBrightness());
        // The contrast takes over only if the search failed at the lowest raw brightness. A search
        // that failed elsewhere ends here with the target white as correlation white.
        if (reached || getRawBrightness() != getMinRawBrightness())
            break;
        // Below the lowest backlight: walk the contrast between 50 % and 100 %.
        correlationWhite = measureColorPatch(white);
        setCorrelationData(true, &correlationWhite);
        const colour a = measure();
        reportProgress(CalibrationPhaseNone, white, a);
        setBrightnessRatio(0.0);
        settle(1000);
        const colour b = measure();
        reportProgress(CalibrationPhaseNone, white, b);
        const double span = a.Y - b.Y;
        colour current = b;
        double c = 0.0;
        for (int round = 0; round < 20; ++round) {
            reportProgress(CalibrationPhaseNone, white, current);
            const double d = target.brightness - current.Y;
            // Stops within 1 cd/m2, or when the contrast is at the end of its range and the target
            // lies beyond it. A target below the half-contrast white therefore ends the loop in
            // the first round without a contrast write.
            if (std::fabs(d) < 1.0 || (c <= 0.0 && d < 0.0) || (c >= 1.0 && d > 0.0))
                break;
            // Moves 70 % of the linear estimate to limit overshoot. With a = 30, b = 15 and a
            // target of 20, c becomes 0.7 * 5 / 15 = 0.23, a contrast of about 62 %.
            c = std::min(1.0, std::max(0.0, c + 0.7 * d / span));
            setContrast(0.5 + 0.5 * c);
            settle(1000);
            current = measure();
        }
        break;
    }
    // Unlike the stable panel's exception, which ends the run with the general error, this one's
    // code comes back from the run unchanged.
    default: throw twerror_exception(TWCode::kNotAccepted);
    }
    correlationTarget = correlationWhite;
    finishBrightnessForUnstablePanel();
}

void MonitorCalibratorG2Sensor::adjustGamutClippingOff()
{
    // Twice: each primary is refined again after the other two have moved.
    adjustGamutClippingOffWith(2, plainReader());
}

} // namespace vora
