#include "logic/MCStepUtil.h"

#include "MCCalibrator.h"
#include "logic/MCMonitorControl.h"
#include "tseq/MCResultCodes.h"

void MCCheckResult(DxError result)
{
    if (dxIsFailure(result))
        MCThrow(result);
}

void MCShowPatch(MCCalibrator* c, double r, double g, double b, void* sensor)
{
    MCCheckResult(c->showColorPatch(r, g, b, sensor));
}

void MCWait(unsigned ms) { MCMonitorControl::current().wait(ms); }

void MCWaitSeconds(MCCalibrator* c, unsigned seconds)
{
    for (unsigned i = 0; i < seconds; ++i) {
        MCWait(1000);
        c->checkCancel();
    }
}
