#include "logic/MCFinishSwingSensor.h"

#include "MCCalibrator.h"
#include "logic/MCBuiltInSensor.h"

namespace Logic {

void MCFinishSwingSensor::doExec(MCCalibrator* c)
{
    c->setCorrelationData(1, nullptr); // nothing to do about a failure while giving the sensor back
    MCBuiltInSensor::Hide(c->sensor());
}

} // namespace Logic
