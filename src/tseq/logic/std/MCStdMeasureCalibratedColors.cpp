/*
 * Measures the primaries and white, then runs the maximum-luminance and candela-map sub-steps on
 * the same calibrator. Measured values are checked as they arrive, and the monitor is written to
 * only after both sub-steps have finished. The collected result goes to the calibrator at the end,
 * so an exception on the way leaves no partial result there.
 */
#include "logic/std/MCStdMeasureCalibratedColors.h"

#include <cmath>
#include <limits>

#include "MCStandardModeCalibrator.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCSensorUtil.h"
#include "logic/std/MCStdMeasureCandelaMap.h"
#include "logic/std/MCStdMeasureMaxCandela.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

namespace {

// Turns a failed monitor answer into an exception, which ends the step.
void checkMonitor(int32_t result)
{
    if (dxIsFailure(result))
        MCThrow(MCCode::MonitorFailed);
}

// Comparisons with NaN are false, so a NaN coordinate fails the check as a low one does.
bool atLeast(const colour& c, double minimum) { return c.x >= minimum && c.y >= minimum; }

} // namespace

bool MCStdMeasureCalibratedColors::checkChromaticityRange(const PrimaryColours& p, double minimum) const
{
    return atLeast(p.red, minimum) && atLeast(p.green, minimum) && atLeast(p.blue, minimum) &&
           atLeast(p.white, minimum);
}

void MCStdMeasureCalibratedColors::doExec(MCCalibrator* c)
{
    const char* s = c->serial();
    const char* p = c->product();
    MCMonitorControl& dx = MCMonitorControl::current();
    const bool measureOnly = (c->flags() & MCCalibrator::kFlagStandardMeasureOnly) != 0;

    MCStandardModeCalibrationResult result{};
    MCSensorMeasurePrimaryColors(c, &result.primaries.red, &result.primaries.green, &result.primaries.blue,
                                 &result.primaries.white, nullptr, true);
    if (!checkChromaticityRange(result.primaries, 0.0))
        MCThrow(MCCode::OutOfRange);

    if ((c->flags() & MCCalibrator::kFlagSensorWhite) && MCSupportsStandardModeCalibrationWithSelfCorrection(s, p)) {
        MCBuiltInSensor::MeasureIFSWhite(c, &c->pqr());
        c->checkCancel();
    }

    // Without the maximum-luminance feature this stays false and result.maxCandela keeps its
    // zeros.
    bool adjusted = false;
    const bool hasMaxCandela = dx.supported(s, p, MCMonitorControl::Feature::MaxCandela);
    if (hasMaxCandela) {
        MCStdMeasureMaxCandela maxCandela;
        maxCandela.exec(c);
        result.maxCandela = maxCandela.maxCandela();
        adjusted = maxCandela.maxCandelaAdjusted();
        // Written as a negation so that NaN is rejected together with a luminance of practically
        // zero.
        if (!(std::fabs(result.maxCandela.Y) > std::numeric_limits<double>::epsilon()))
            MCThrow(MCCode::OutOfRange);
    }

    // Null for another kind of calibrator; the candela map is then skipped and no result is
    // stored, but the monitor is still written.
    auto* standard = dynamic_cast<MCStandardModeCalibrator*>(c);
    if (standard && !standard->candelaMapTarget().empty()) {
        MCStdMeasureCandelaMap map;
        map.exec(c);
    }

    // With measure-only set, nothing measured is written to the monitor, yet the result is still
    // handed over below.
    if (!measureOnly) {
        checkMonitor(dx.setSystemChromaticity(s, p, result.primaries));
        if (hasMaxCandela)
            checkMonitor(dx.setMaxCandela(s, p, result.maxCandela.Y));
    }
    result.usageTime = MCGetUsageTime(s, p);

    if (standard) {
        standard->setResult(new MCStandardModeCalibrationResult(result));
        standard->setMaxCandelaAdjusted(adjusted);
    }
}

} // namespace Logic
