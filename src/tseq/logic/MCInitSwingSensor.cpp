/*
 * Calibrates the sensor with the backlight off, then relights the screen and checks the position.
 * Correlation data is set twice around that check, first with null and then with a measured white.
 */
#include "logic/MCInitSwingSensor.h"

#include "MCCalibrator.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCStepUtil.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

void MCInitSwingSensor::doExec(MCCalibrator* c)
{
    // The first patch of this preparation counts as monitor control.
    if (dxIsFailure(c->showColorPatch(0.0, 0.0, 0.0)))
        MCThrow(MCCode::MonitorFailed);
    MCBuiltInSensor::Show(c->sensor());
    c->checkCancel();
    setBackLight(c, false);
    MCWaitSeconds(c, 1);
    MCBuiltInSensor::Calibrate(c->sensor());
    c->checkCancel();
    setBackLight(c, true);
    MCWaitSeconds(c, 10);
    MCCheckResult(c->setCorrelationData(0, nullptr));
    checkPosition(c);
    // Must follow checkPosition, which has just stored this white.
    MCCheckResult(c->setCorrelationData(1, &c->nativeXYZ().white));
}

} // namespace Logic
