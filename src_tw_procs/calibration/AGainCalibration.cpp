/*
 * Adjusts the three white gains round by round and detects when the rounds go in circles.
 * GainCalibration keeps no state: it works from the readings and the gains passed in.
 * GainCalibrationOscillationCheck counts matrices and brightness steps in the two global
 * histories, which InitializeOscillationHistoryData must empty before a new adjustment, or old
 * counts would stop it too early.
 */
#include "calibration/AGainCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "calibration/ACalibrationUtil.h"
#include "calibration/CalcChecks.h"
#include "calibration/ColourFormulas.h"

std::vector<MatrixHistoryData> g_history;
std::vector<BrightnessHistoryData> g_brightnesshistory;

bool GainCalibration(colour target, colour measured, colour red, colour green, colour blue, colour white,
                     double tolerance, double* gainR, double* gainG, double* gainB, signed char* direction)
{
    const double dE = calc_formulas::deltaE76(target, measured);
    if (tolerance > dE) {
        *direction = 0;
        return true;
    }

    const matrixtmp<double> m = CalcXYZtoRGBMatrix(red, green, blue, white);
    const double e[3] = {target.X - measured.X, target.Y - measured.Y, target.Z - measured.Z};
    // Scales the step by the mean gain and by how far the reading is from full white, then damps
    // it. Gains averaging 0.9 with white Y 100 and measured Y 90 give 0.9 * 1.111 * 0.7 = 0.7.
    const double k = ((*gainR + *gainG + *gainB) / 3.0) * (white.Y / measured.Y) * 0.7;
    double d[3];
    (m * matrixtmp<double>(e, 3, 1) * k).copyToArray(d, 3);

    double g[3] = {*gainR + d[0], *gainG + d[1], *gainB + d[2]};
    // Passing v as its own upper bound leaves only the lower bound active; values above 1 are
    // handled by the division below.
    for (double& v : g)
        v = RoundToRange(v, v, 0.0);
    // Dividing by the largest keeps the ratios: 1.1, 0.99, 0.88 become 1, 0.9, 0.8.
    const double largest = std::max(g[0], std::max(g[1], g[2]));
    for (double& v : g)
        v /= largest;
    // All gains clamped to 0, a zero measured Y or a NaN reading end here.
    calc_checks::requireFinite({g[0], g[1], g[2]});

    *gainR = g[0];
    *gainG = g[1];
    *gainB = g[2];
    // Uses the raw corrections, because after the division the gains no longer show whether all
    // three wanted to rise or fall.
    if (d[0] > 0 && d[1] > 0 && d[2] > 0)
        *direction = 1;
    else if (d[0] < 0 && d[1] < 0 && d[2] < 0)
        *direction = -1;
    else
        *direction = 0;
    return false;
}

bool GainCalibrationOscillationCheck(colour target, colour measured, long brightness, short (*matrix)[9])
{
    const double dE = calc_formulas::deltaE76(target, measured);
    // The history is sorted by deltaE; a NaN would break that order.
    calc_checks::requireFinite({dE});

    bool fired = false;
    bool found = false;
    for (MatrixHistoryData& h : g_history) {
        if (std::memcmp(h.matrix, *matrix, sizeof h.matrix) == 0) {
            found = true;
            const int32_t before = h.count;
            h.count = before + 1;
            h.deltaE = std::min(h.deltaE, dE);
            // The first sighting stores 1, so the 20th finds 19 here and fires.
            if (before > 18) {
                fired = true;
                break;
            }
        }
    }
    if (!found) {
        MatrixHistoryData h{1, dE, {}};
        std::memcpy(h.matrix, *matrix, sizeof h.matrix);
        g_history.push_back(h);
    }

    bool near = false;
    for (BrightnessHistoryData& b : g_brightnesshistory) {
        // An entry counts for its neighbours too: after 50 and 52 are stored, a 51 raises both.
        // The tenth hit on one entry finds 9 and fires.
        if (std::labs(static_cast<long>(b.brightness) - brightness) <= 1) {
            near = true;
            const int32_t before = b.count;
            b.count = before + 1;
            if (before > 8) {
                fired = true;
                break;
            }
        }
    }
    if (!near)
        g_brightnesshistory.push_back({1, static_cast<int32_t>(brightness)});

    if (!fired)
        return false;
    // The current matrix is in the history by now, so there is always a front entry. Among equal
    // differences the stable sort keeps the existing order.
    std::stable_sort(g_history.begin(), g_history.end(), deltaE_asc);
    std::memcpy(*matrix, g_history.front().matrix, sizeof g_history.front().matrix);
    return true;
}

void InitializeOscillationHistoryData()
{
    g_history.clear();
    g_brightnesshistory.clear();
}

bool deltaE_asc(const MatrixHistoryData& a, const MatrixHistoryData& b) { return a.deltaE < b.deltaE; }
