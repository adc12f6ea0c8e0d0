#include "sensorcalibrators/MonitorCalibratorIFSv3Sensor.h"

#include <vector>

#include "sensorcalibrators/SensorEngineSupport.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"

namespace vora {

using namespace sensor_engine;

MonitorCalibratorIFSv3Sensor::MonitorCalibratorIFSv3Sensor(const std::string& serial_, const std::string& product_,
                                                           const CPCalibrationTarget& target_,
                                                           const CPCalibrationThreshold& threshold_,
                                                           MonitorCalibratorDelegateInterface* delegate_,
                                                           MonitorCalibratorIFSV3DelegateInterface* sensorDelegate_)
{
    init(serial_, product_, target_, threshold_, delegate_, sensorDelegate_);
}

void MonitorCalibratorIFSv3Sensor::prepareSensor() { delegateCall(sensorDelegate->prepareSensor()); }

void MonitorCalibratorIFSv3Sensor::BlackCancel() { delegateCall(sensorDelegate->BlackCancel()); }

int32_t MonitorCalibratorIFSv3Sensor::calibrate()
{
    return runWithSensor(
        [this] {
            reset3DLUT();
            checkCancel();
            prepareSensor();
            BlackCancel();
            initializeMonitor();
            checkSensorPosition();
            measureNativeColors();
            setInitialGain();
            adjustBrightness();
            BlackCancel();
            adjustGain();
            BlackCancel();
            adjustBlack();
            adjustGamut();
            updateLUTResult(); // no gray balance: the tables stand as the gamut step left them
            BlackCancel();
            measureCalibratedColors();
            set6ColorSetting();
            setCalibrationExecutionTime();
            setBackLightLightingTime();
        },
        [](int32_t&) {});
}

colour MonitorCalibratorIFSv3Sensor::measure(colour patch)
{
    colour result{};
    delegateCall(delegate->measureXYZ(patch, &result));
    checkCancel();
    return result;
}

MonitorCalibrator::PatchReader MonitorCalibratorIFSv3Sensor::patchReader()
{
    return [this](const colour& shown) { return measure(shown); };
}

colour MonitorCalibratorIFSv3Sensor::measureColorPatch(colour patch)
{
    showColorPatch(patch);
    const colour measured = measure(patch);
    reportProgress(CalibrationPhaseNone, patch, measured);
    return measured;
}

void MonitorCalibratorIFSv3Sensor::measurePrimaryColors(colour* red, colour* green, colour* blue, colour* white,
                                                        colour* black)
{
    // Only the measured fields of an averaged white or black change.
    measurePrimaryColorsWith(red, green, blue, white, black, patchReader(), true);
}

void MonitorCalibratorIFSv3Sensor::adjustBrightnessForStablePanel()
{
    adjustBrightnessForStablePanelWith(patchReader());
}

bool MonitorCalibratorIFSv3Sensor::adjustBrightnessForUnstablePanelHelper(BrightnessSetter setter,
                                                                          BrightnessGetter getter, long maximum,
                                                                          long minimum)
{
    // The base search; its white readings come through this engine's measureColorPatch.
    return MonitorCalibrator::adjustBrightnessForUnstablePanelHelper(setter, getter, maximum, minimum);
}

void MonitorCalibratorIFSv3Sensor::adjustGain() { adjustGainWith(patchReader()); }

unsigned MonitorCalibratorIFSv3Sensor::tableSize() const
{
    const auto isTable = [](const std::vector<double>& t) { return t.size() == 256 || t.size() == 1024; };
    if (isTable(target.trcR))
        return static_cast<unsigned>(target.trcR.size());
    // No red table (an L* target, or a power target holding only its exponent): the grid of the
    // run's tables, the green curve's or 256.
    if (target.gammaTypeG == 0 && isTable(target.trcG))
        return static_cast<unsigned>(target.trcG.size());
    return 256;
}

void MonitorCalibratorIFSv3Sensor::adjustBlackLevel()
{
    adjustBlackLevelWith([this](size_t) { return tableSize() - 1; }, patchReader());
}

void MonitorCalibratorIFSv3Sensor::adjustBlackBalance()
{
    const double minimumY = target.blackType == 0 ? 0.0 : target.blackLevel;
    // The front sensor's grid has as many levels as the curve has values.
    adjustBlackBalanceWith(
        minimumY, [this](size_t) { return tableSize(); }, patchReader());
}

void MonitorCalibratorIFSv3Sensor::adjustGamutClippingOff()
{
    // Twice: each primary is refined again after the other two have moved.
    adjustGamutClippingOffWith(2, patchReader());
}

} // namespace vora
