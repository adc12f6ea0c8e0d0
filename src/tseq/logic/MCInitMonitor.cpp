/*
 * Saves a monitor setting in the restorable record and then switches it off, with one helper per
 * setting for the derived steps to call. A helper first asks whether the monitor has or needs the
 * setting, and otherwise leaves both monitor and record untouched. The get must come before the
 * set, because afterwards the monitor no longer holds the old value.
 */
#include "logic/MCInitMonitor.h"

#include "MCCalibrator.h"
#include "MCRestorable.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

namespace {

void check(int32_t result)
{
    if (dxIsFailure(result))
        MCThrow(MCCode::MonitorFailed);
}

} // namespace

void MCInitMonitor::disableFlatfieldTC(MCCalibrator* c, MCRestorable* r)
{
    if (!MCNeedsFlatfieldTCOff(c->serial(), c->product()))
        return;
    MCMonitorControl& dx = MCMonitorControl::current();
    dx.getFlatfieldTCStatus(c->serial(), c->product(), &r->flatfieldTCStatus);
    dx.setFlatfieldTCStatus(c->serial(), c->product(), 0);
}

void MCInitMonitor::disableLuminanceWarning(MCCalibrator* c, MCRestorable* r)
{
    MCMonitorControl& dx = MCMonitorControl::current();
    if (!dx.supported(c->serial(), c->product(), MCMonitorControl::Feature::LuminanceWarning))
        return;
    // A failed read throws before the set, so the warning stays on when its old value is unknown.
    check(dx.getLuminanceWarning(c->serial(), c->product(), &r->luminanceWarning));
    check(dx.setLuminanceWarning(c->serial(), c->product(), 0));
}

void MCInitMonitor::disableHLGSystemGamma(MCCalibrator* c, MCRestorable* r)
{
    MCMonitorControl& dx = MCMonitorControl::current();
    if (!dx.supported(c->serial(), c->product(), MCMonitorControl::Feature::HLGSystemGamma))
        return;
    check(dx.getHLGSystemGammaEnable(c->serial(), c->product(), &r->hlgSystemGammaEnable));
    check(dx.setHLGSystemGammaEnable(c->serial(), c->product(), false));
}

} // namespace Logic
