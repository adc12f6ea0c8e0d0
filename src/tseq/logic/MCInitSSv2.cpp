/*
 * Calibrates the sensor between switching the backlight off and on, with a wait after each switch.
 * The black cancel and the position check come last, since the check needs a lit white.
 */
#include "logic/MCInitSSv2.h"

#include "MCCalibrator.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"

namespace Logic {

void MCInitSSv2::doExec(MCCalibrator* c)
{
    MCShowPatch(c, 0.0, 0.0, 0.0);
    MCBuiltInSensor::Show(c->sensor());
    c->checkCancel();
    MCSetFlatfieldBrightImproveSetting(c->serial(), c->product(), 0);
    setBackLight(c, false);
    MCWaitSeconds(c, 1);
    MCBuiltInSensor::Calibrate(c->sensor());
    c->checkCancel();
    setBackLight(c, true);
    MCWaitSeconds(c, 10);
    MCBuiltInSensor::UpdateBlackCancel(c->sensor());
    c->checkCancel();
    checkPosition(c);
}

} // namespace Logic
