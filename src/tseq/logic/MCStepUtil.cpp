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
    // A cancel cuts the second it comes in short rather than waiting it out.
    for (unsigned i = 0; i < seconds; ++i) {
        MCMonitorControl::current().waitUnless(1000, [c] { return c->cancelRequested(); });
        c->checkCancel();
    }
}
