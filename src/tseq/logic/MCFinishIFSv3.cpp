/*
 * Ends the use of the front sensor by parking its arm before the monitor setting is reset.
 */
#include "logic/MCFinishIFSv3.h"

#include "MCCalibrator.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCMonitorUtil.h"

namespace Logic {

void MCFinishIFSv3::doExec(MCCalibrator* c)
{
    MCBuiltInSensor::Hide(c->sensor());
    MCSetFlatfieldBrightImproveSettingDefault(c->serial(), c->product());
}

} // namespace Logic
