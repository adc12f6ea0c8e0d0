// The G5Plus controller's result read-back: slot results and calibration-mode results.
#include "device/G5FamilyResults.h"
#include "device/MonitorControlSelfCalibrationG5Plus.h"

namespace tw::rizazoru::device {

// Hands this controller to the result reader it shares with the G5 controller; the closing false
// sets the two apart, since G5 passes true.
int MonitorControlSelfCalibrationG5Plus::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result)
{
    return ReadPresetModeResultData(*this, result, false);
}

// Uses the shared calibration-mode reader in the same way, again with false. The configuration,
// correlation and agentError arguments pass through untouched, so this override adds no check of
// its own.
int MonitorControlSelfCalibrationG5Plus::getCalibrationModeResult(tw::MonitorConfiguration& configuration,
                                                                  tw::CorrelationInfo& correlation,
                                                                  tw::CalibrationModeResult& result,
                                                                  unsigned* agentError)
{
    return ReadPresetModeCalibrationResults(*this, configuration, correlation, result, agentError, false);
}

} // namespace tw::rizazoru::device
