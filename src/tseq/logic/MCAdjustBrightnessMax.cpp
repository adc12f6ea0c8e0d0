/*
 * Sets the top of the scale and then prepares the sensor there: a swing sensor gets a measured
 * white as correlation data, another one a black-cancel update if it needs it.
 */
#include "logic/MCAdjustBrightnessMax.h"

#include "MCCalibrator.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCStepUtil.h"

namespace Logic {

bool MCAdjustBrightnessMax::doAdjustBrightness(MCCalibrator* c)
{
    setBrightnessRatio(c, 1.0);
    // The panel needs time to reach the new level before the sensor work that follows.
    MCWait(500);
    if (MCBuiltInSensor::IsSwingSensor(c->sensor())) {
        MCShowPatch(c, 1.0, 1.0, 1.0);
        colour white{};
        c->measureOrThrow(&white, 1);
        MCCheckResult(c->setCorrelationData(1, &white));
        return true;
    }
    if (MCBuiltInSensor::NeedsBlackCancel(c->sensor())) {
        MCShowPatch(c, 0.0, 0.0, 0.0);
        MCBuiltInSensor::UpdateBlackCancel(c->sensor());
    }
    return true;
}

} // namespace Logic
