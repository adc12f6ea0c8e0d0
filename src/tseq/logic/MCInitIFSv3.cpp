/*
 * Runs the black cancel while the black patch is still on screen, and looks for a cancel request
 * after each of the two sensor calls.
 */
#include "logic/MCInitIFSv3.h"

#include "MCCalibrator.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"

namespace Logic {

void MCInitIFSv3::doExec(MCCalibrator* c)
{
    MCShowPatch(c, 0.0, 0.0, 0.0);
    MCBuiltInSensor::Show(c->sensor());
    c->checkCancel();
    MCSetFlatfieldBrightImproveSetting(c->serial(), c->product(), 0);
    MCBuiltInSensor::UpdateBlackCancel(c->sensor());
    c->checkCancel();
    checkPosition(c);
}

} // namespace Logic
