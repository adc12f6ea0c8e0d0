/*
 * Undoes the standard-mode preparation, working from the state stored in the calibrator. Saved
 * settings go back first, then the patch is hidden and the back light, temperature compensation
 * and colour state follow. Colour disable is lifted after these, and the stored state is dropped
 * last because the earlier steps read it.
 */
#include "logic/std/MCStdFinishMonitor.h"

#include "MCCalibrator.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"
#include "logic/std/MCStdRestorable.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

void MCStdFinishMonitor::doExec(MCCalibrator* c)
{
    using Feature = MCMonitorControl::Feature;
    const char* s = c->serial();
    const char* p = c->product();
    MCMonitorControl& dx = MCMonitorControl::current();

    MCWait(2000);
    // Null when nothing is stored or the stored state is of another kind; the steps that need no
    // saved values still run.
    const auto* saved = dynamic_cast<const MCStdRestorable*>(c->restorable());
    // The flag keeps only the settings in this block; temperature compensation and colour state
    // below are restored regardless.
    if (saved && !(c->flags() & MCCalibrator::kFlagKeepStandardSettings)) {
        // A value saved as candela is not written as a step: if the current mode no longer
        // supports candela, neither branch runs.
        if (MCSupportsCandelaForCurrentMode(s, p) && saved->brightnessKind == MCStdRestorable::kBrightnessCandela)
            dx.setCandela(s, p, saved->candela);
        else if (saved->brightnessKind == MCStdRestorable::kBrightnessStep)
            dx.setBrightnessForStep(s, p, static_cast<long>(saved->brightnessStep));
        if (MCSupportsContrastForCurrentMode(s, p))
            dx.setContrastForStep(s, p, static_cast<long>(saved->contrastStep));
        if (dx.supported(s, p, Feature::LuminanceWarning))
            dx.setLuminanceWarning(s, p, saved->luminanceWarning);
        if (dx.supported(s, p, Feature::HLGSystemGamma))
            dx.setHLGSystemGammaEnable(s, p, saved->hlgSystemGammaEnable);
    }
    c->hideColorPatch();
    MCWait(500);
    restoreBackLight(c);
    if (saved) {
        restoreFlatfieldTC(c, saved->flatfieldTCStatus);
        if (saved->candelaUpdateColorState != 0) {
            // The monitor may be busy right after the luminance change: six tries, a second apart.
            for (int attempt = 0; attempt < 6; ++attempt) {
                if (!dxIsFailure(dx.restoreDisableColorForCandelaUpdate(s, p, saved->candelaUpdateColorState)))
                    break;
                // No wait follows the sixth try, since no further one comes.
                if (attempt < 5)
                    MCWait(1000);
            }
        }
    }
    MCWait(1000);
    if (dx.supported(s, p, Feature::ColorDisable))
        dx.setColorDisable(s, p, 0);
    c->setRestorable(nullptr);
}

} // namespace Logic
