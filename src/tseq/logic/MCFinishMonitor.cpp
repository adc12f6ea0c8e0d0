/*
 * Puts the backlight and the uniformity compensation back after a calibration, touching the
 * monitor only where a restore is needed.
 */
#include "logic/MCFinishMonitor.h"

#include "MCCalibrator.h"
#include "MCRestorable.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

void MCFinishMonitor::restoreBackLight(MCCalibrator* c)
{
    MCMonitorControl& dx = MCMonitorControl::current();
    bool on = false;
    // A state that cannot be read leaves the backlight alone.
    if (!dxIsFailure(dx.getBackLightState(c->serial(), c->product(), &on)) && !on) {
        dx.setBackLightState(c->serial(), c->product(), 1);
        MCWait(1000);
    }
}

void MCFinishMonitor::restoreFlatfieldTC(MCCalibrator* c, int32_t saved)
{
    // The saved number itself is written back, so a status of 2 returns as 2.
    if (MCNeedsFlatfieldTCOff(c->serial(), c->product()) && saved != 0 && saved != MCRestorable::kFlatfieldTCNotRead)
        MCMonitorControl::current().setFlatfieldTCStatus(c->serial(), c->product(), saved);
}

} // namespace Logic
