/*
 * Takes the colour patch down, restores the backlight and writes the saved settings back to the
 * monitor. Features the monitor lacks are passed over, and without a saved state of the expected
 * type only the patch and the backlight are handled.
 */
#include "logic/cal/MCCalFinishMonitor.h"

#include "MCCalibrator.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"
#include "logic/cal/MCCalRestorable.h"

namespace Logic {

void MCCalFinishMonitor::doExec(MCCalibrator* c)
{
    using Feature = MCMonitorControl::Feature;
    const char* s = c->serial();
    const char* p = c->product();
    MCMonitorControl& dx = MCMonitorControl::current();

    MCWait(2000);
    c->hideColorPatch();
    MCWait(500);
    restoreBackLight(c);

    if (const auto* saved = dynamic_cast<const MCCalRestorable*>(c->restorable())) {
        restoreFlatfieldTC(c, saved->flatfieldTCStatus);
        if (dx.supported(s, p, Feature::BlackInsertion))
            dx.setBlackInsertion(s, p, saved->blackInsertion ? 1 : 0);
        if (dx.supported(s, p, Feature::LuminanceWarning))
            dx.setLuminanceWarning(s, p, saved->luminanceWarning);
        // An HLG system gamma the final measurement applied stays.
        const MCTarget::HLGSystemGamma& hlg = c->target().hlgSystemGamma;
        // When the run ends before applied is set, or the target carries no value, the saved
        // enable state comes back.
        if (dx.supported(s, p, Feature::HLGSystemGamma) && (!hlg.value || !hlg.applied))
            dx.setHLGSystemGammaEnable(s, p, saved->hlgSystemGammaEnable);
        MCRestoreMediaEmulation(s, p, saved->mediaEmulation);
    }
    // The saved pointer refers to the object given up here, so this must follow its last use.
    c->setRestorable(nullptr);
}

} // namespace Logic
