/*
 * Records the monitor's settings, switches off those that would disturb measuring and then
 * disables colour processing. The record is handed to the calibrator, where the maximum-luminance
 * step adds the colour state and the finish step reads it all back.
 */
#include "logic/std/MCStdInitMonitor.h"

#include "MCCalibrator.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/std/MCStdRestorable.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

void MCStdInitMonitor::doExec(MCCalibrator* c)
{
    const char* s = c->serial();
    const char* p = c->product();

    MCStdRestorable saved;
    disableFlatfieldTC(c, &saved);
    if (MCSupportsCandelaForCurrentMode(s, p)) {
        saved.candela = MCGetCandela(s, p);
        saved.brightnessKind = MCStdRestorable::kBrightnessCandela;
    } else {
        saved.brightnessStep = MCGetBrightnessRaw(s, p);
        saved.brightnessKind = MCStdRestorable::kBrightnessStep;
    }
    saved.contrastStep = MCGetContrastRaw(s, p);
    disableLuminanceWarning(c, &saved);
    disableHLGSystemGamma(c, &saved);
    // Stored before the colour disable, so a failure there leaves the saved settings with the
    // calibrator.
    c->setRestorable(new MCStdRestorable(saved));

    MCMonitorControl& dx = MCMonitorControl::current();
    if (dx.supported(s, p, MCMonitorControl::Feature::ColorDisable) && dxIsFailure(dx.setColorDisable(s, p, 1)))
        MCThrow(MCCode::MonitorFailed);
}

} // namespace Logic
