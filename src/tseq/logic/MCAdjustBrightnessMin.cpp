/*
 * Goes to the lowest brightness and prepares the sensor, in an order that depends on it: a swing
 * sensor gets its correlation data first, others have their black cancel updated afterwards if
 * needed.
 */
#include "logic/MCAdjustBrightnessMin.h"

#include "MCCalibrator.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"

namespace Logic {

bool MCAdjustBrightnessMin::doAdjustBrightness(MCCalibrator* c)
{
    if (MCBuiltInSensor::IsSwingSensor(c->sensor())) {
        // The white is measured at the lowest raw step; the scale extended by the contrast is
        // applied only once the correlation data has been accepted.
        MCSetBrightnessRatioRaw(c->serial(), c->product(), 0.0);
        MCWait(500);
        MCShowPatch(c, 1.0, 1.0, 1.0);
        colour white{};
        c->measureOrThrow(&white, 1);
        MCCheckResult(c->setCorrelationData(1, &white));
        setBrightnessRatio(c, 0.0);
        return true;
    }
    const bool blackCancel = MCBuiltInSensor::NeedsBlackCancel(c->sensor());
    setBrightnessRatio(c, 0.0);
    if (blackCancel) {
        MCWait(500);
        MCShowPatch(c, 0.0, 0.0, 0.0);
        MCBuiltInSensor::UpdateBlackCancel(c->sensor());
    }
    return true;
}

} // namespace Logic
