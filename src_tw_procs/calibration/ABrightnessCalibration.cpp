/*
 * Searches for the brightness ratio that gives a target luminance, one measurement per call.
 * BrightnessCalibration first decides whether the search is over; if not, CalcNewBrightnessRatio
 * files the measurement in the caller's history and derives the next ratio from it. The history
 * must therefore be kept between the steps of one search and start empty for a new one.
 */
#include "calibration/ABrightnessCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "calibration/ACalibrationUtil.h"
#include "calibration/CalcChecks.h"

bool Records_compare(const ABrightnessRecord& a, const ABrightnessRecord& b) { return a.luminance < b.luminance; }

double CalcNewBrightnessRatio(double target, ABrightnessRecord current, std::vector<ABrightnessRecord>& history)
{
    // A NaN luminance would break the ordering the sort relies on.
    calc_checks::requireFinite({target, current.ratio, current.luminance});
    history.push_back(current);
    std::sort(history.begin(), history.end(), Records_compare);

    const double lowest = history.front().luminance;
    const double highest = history.back().luminance;
    // A target outside the measured range sends the search to that end of the setting. After a
    // first reading of 80 for a target of 100 the result is 1.0, which supplies the other end of
    // the bracket.
    if (target < lowest)
        return 0.0;
    if (target > highest)
        return 1.0;
    for (std::size_t i = 0; i + 1 < history.size(); ++i) {
        const ABrightnessRecord& lo = history[i];
        const ABrightnessRecord& hi = history[i + 1];
        if (lo.luminance < target && target < hi.luminance) {
            // With (0.4, 100) and (0.6, 200) measured, the latter current, and target 150, the
            // slope is 500 and the range 100. The step is 0.7 * -50 / 300, about -0.117, giving
            // 0.483.
            const double slope = (hi.luminance - lo.luminance) / (hi.ratio - lo.ratio);
            return current.ratio + 0.7 * (target - current.luminance) / (0.5 * ((highest - lowest) + slope));
        }
    }
    return 0.0;
}

bool BrightnessCalibration(double target, double measured, double tolerance, std::vector<ABrightnessRecord>& history,
                           double* ratio)
{
    calc_checks::requireFinite({target, measured, tolerance, *ratio});
    const double d = target - measured;
    if (tolerance > std::fabs(d))
        return true;
    // The setting is already at its limit in the needed direction, so true here means finished,
    // not that the target was met.
    if (d < 0 && *ratio <= 0.0)
        return true;
    if (d > 0 && *ratio >= 1.0)
        return true;
    const double next = RoundToRange(CalcNewBrightnessRatio(target, {*ratio, measured}, history), 1.0, 0.0);
    // A degenerate history (equal ratios or luminances) must not reach the monitor.
    calc_checks::requireFinite({next});
    *ratio = next;
    return false;
}
