/*
 * Steps the monitor through the requested brightness ratios and measures white at each one. After
 * a larger change the temperature compensation and the built-in sensor are brought up to date
 * before the measurement. The map reaches the calibrator only when all ratios are done, so a
 * cancel or failure stores none of it.
 */
#include "logic/std/MCStdMeasureCandelaMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MCStandardModeCalibrator.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"
#include "logic/std/MCStdMeasureMaxCandela.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

namespace {

void checkMonitor(int32_t result)
{
    if (dxIsFailure(result))
        MCThrow(MCCode::MonitorFailed);
}

} // namespace

void MCStdMeasureCandelaMap::prepareBuiltInSensor(MCCalibrator* c) { MCStdMeasureMaxCandela::prepareBuiltInSensor(c); }

void MCStdMeasureCandelaMap::doExec(MCCalibrator* c)
{
    MCShowPatch(c, 1.0, 1.0, 1.0);
    auto* standard = dynamic_cast<MCStandardModeCalibrator*>(c);
    if (!standard)
        MCThrow(MCCode::Missing);
    const char* s = c->serial();
    const char* p = c->product();
    MCMonitorControl& dx = MCMonitorControl::current();

    std::vector<MCCandelaMapResult> entries;
    // Loops over a copy of the target, so the list stays the same for the whole run.
    for (double ratio : std::vector<double>(standard->candelaMapTarget())) {
        double before = 0.0;
        checkMonitor(dx.getBrightnessForPercentage(s, p, &before));
        checkMonitor(dx.setBrightnessForPercentage(s, p, ratio));

        // The panel settles longer the further the brightness moved.
        const double change = std::fabs(before - ratio);
        // A change of 0.5 gives 7.07 + 0.5, cut to 7 seconds; a full change of 1 gives 10, and no
        // change is raised to 1.
        unsigned seconds = std::max(1u, static_cast<unsigned>(std::trunc(10.0 * std::sqrt(change) + 0.5)));
        if (change > 0.1 && MCNeedsFlatfieldTCUpdate(s, p)) {
            MCEnableFlatfieldAndGammaTemperatureCompensation(s, p, 0);
            // Replaces the computed time rather than adding to it.
            seconds = 6;
        }
        MCWaitSeconds(c, seconds);
        if (change > 0.1)
            prepareBuiltInSensor(c);

        MCCandelaMapResult entry{};
        entry.brightnessRatio = ratio;
        // Shown again because preparing the sensor can leave the black patch on screen.
        MCShowPatch(c, 1.0, 1.0, 1.0);
        c->measureOrThrow(&entry.measured, 1);
        entries.push_back(entry);
        c->checkCancel();
    }
    standard->setCandelaMapResult(entries);
}

} // namespace Logic
