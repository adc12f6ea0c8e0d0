/*
 * Calculates the steps that tune black level, black balance and gray balance, and the lookup
 * tables behind them. The balance steps share one pattern: compare target and measured colour,
 * return true when close enough, otherwise turn the XYZ error into RGB corrections through
 * rgbCorrection and apply 0.7 of them. The vector and array forms of GrayBalanceCalibration and
 * FillLUT both reduce to plain pointers and run the same helpers. Results are computed in full
 * before they are stored, so a throw leaves the caller's offsets and tables unchanged.
 */
#include "calibration/ALUTCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "TWResultCodes.h"
#include "calibration/ACalibrationUtil.h"
#include "calibration/CalcChecks.h"
#include "calibration/ColourFormulas.h"

using calc_checks::requireFinite;

namespace {

void requireSteps(unsigned steps)
{
    // A zero count divides by zero; a wrapped count (an empty curve's size
    // minus one) overflows the level arithmetic.
    if (steps == 0 || steps > kMaxBlackLevelSteps)
        throw twerror_exception(vora::kErrorInvalidArgument);
}

// Level of a double already scaled to levels, clamped to [0, steps] before the
// conversion so no out-of-range double is converted.
unsigned clampLevel(double level, unsigned steps)
{
    // Written as a negation so that NaN also ends at 0 and never reaches the conversion.
    if (!(level > 0.0))
        return 0;
    if (level >= static_cast<double>(steps))
        return steps;
    return static_cast<unsigned>(level);
}

// Scaling X, Y and Z alike changes the luminance but keeps the chromaticity of the white.
colour scaledWhite(const colour& white, double t)
{
    colour c{};
    c.X = t * white.X;
    c.Y = t * white.Y;
    c.Z = t * white.Z;
    return c;
}

// XYZ-to-RGB matrix of the primaries times (target - measured).
void rgbCorrection(const colour& target, const colour& measured, const colour& red, const colour& green,
                   const colour& blue, const colour& white, double (&d)[3])
{
    const double e[3] = {target.X - measured.X, target.Y - measured.Y, target.Z - measured.Z};
    // Start values that the finite check rejects if the copy does not fill them.
    d[0] = d[1] = d[2] = NAN;
    (CalcXYZtoRGBMatrix(red, green, blue, white) * matrixtmp<double>(e, 3, 1)).copyToArray(d, 3);
    requireFinite({d[0], d[1], d[2]});
}

// The interpolation of FillLUT over plain arrays; throws before writing.
void fillLut(const std::vector<unsigned>& anchors, const double* x, std::size_t xSize, double* table,
             std::size_t tableSize)
{
    // A line needs two anchors; with fewer the table stays as it is.
    if (anchors.size() < 2)
        return;
    std::vector<double> result(table, table + tableSize);
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
        const unsigned i0 = anchors[k];
        const unsigned i1 = anchors[k + 1];
        // Neighbouring, equal or descending anchors have no entries between them. They are passed
        // over before the range check, so their indices are not validated.
        if (!(i0 + 1u < i1))
            continue;
        // i1 is the larger index here, so this one test covers i0 and each j between them.
        if (i1 >= tableSize || i1 >= xSize)
            throw twerror_exception(vora::kErrorInvalidArgument);
        // The line runs over the x values, not over the indices. With x of 0 and 0.2 at the
        // anchors and table values 0.1 and 0.3, the slope is 1, so an entry whose x is 0.05
        // becomes 0.15.
        const double s = (result[i1] - result[i0]) / (x[i1] - x[i0]);
        for (unsigned j = i0 + 1; j < i1; ++j) {
            const double v = RoundToRange(result[i0] + s * (x[j] - x[i0]), 1.0, 0.0);
            // Equal tone targets at two anchors leave no line to follow.
            requireFinite({v});
            result[j] = v;
        }
    }
    std::copy(result.begin(), result.end(), table);
}

// One gray-balance round over plain arrays; q is the last low tone.
bool grayBalance(unsigned tone, const colour& measured, const std::vector<unsigned>& anchors, const colour& red,
                 const colour& green, const colour& blue, const colour& white, const colour& black,
                 const double* toneTargets, std::size_t toneCount, unsigned q, double lowToneTolerance,
                 double highToneTolerance, const matrixtmp<double>& colourMatrix, double* const tables[3],
                 const std::size_t tableSizes[3], bool skipFillAtFirstAnchor)
{
    // The tone indexes the targets and all three tables, whose sizes may differ in the vector
    // form.
    if (tone >= toneCount || tone >= tableSizes[0] || tone >= tableSizes[1] || tone >= tableSizes[2])
        throw twerror_exception(vora::kErrorInvalidArgument);

    // Tone targets are relative to the black..white range, so the black is added back before
    // dividing by white. White 100, black 1 and tone target 0.5 give (99 * 0.5 + 1) / 100 = 0.505,
    // a target Y of 50.5.
    const double t = ((white.Y - black.Y) * toneTargets[tone] + black.Y) / white.Y;
    const colour target = scaledWhite(white, t);
    const double dE = calc_formulas::deltaE76(target, measured);
    // The tone q itself still counts as low.
    const double tolerance = tone > q ? highToneTolerance : lowToneTolerance;
    if (tolerance > dE)
        return true;

    double d[3];
    rgbCorrection(target, measured, red, green, blue, white, d);
    // The correction passes through the colour matrix before it is applied to the tables, so each
    // table can receive a mix of all three channels.
    double e[3] = {NAN, NAN, NAN};
    (colourMatrix * matrixtmp<double>(d, 3, 1)).copyToArray(e, 3);
    requireFinite({e[0], e[1], e[2]});

    // Work on copies so a failure leaves every table as it was.
    std::vector<double> work[3];
    for (int c = 0; c < 3; ++c) {
        work[c].assign(tables[c], tables[c] + tableSizes[c]);
        // Only the measured tone is corrected directly. The entries between anchors then follow
        // from the refill, which starts from the corrected value.
        work[c][tone] = RoundToRange(work[c][tone] + 0.7 * e[c], 1.0, 0.0);
        // When skipping applies, the whole refill is left out for this round, not just the first
        // segment, and the one corrected entry is all that changes.
        const bool skip = skipFillAtFirstAnchor && !anchors.empty() && tone == anchors.front();
        if (!skip)
            fillLut(anchors, toneTargets, toneCount, work[c].data(), work[c].size());
    }
    // Reached only after all three channels succeeded, so the tables cannot end up partly updated.
    for (int c = 0; c < 3; ++c)
        std::copy(work[c].begin(), work[c].end(), tables[c]);
    return false;
}

} // namespace

// The highest level is one less than the table size: 256 entries give 255 steps.
unsigned BlackLevelStepsForTableSize(unsigned lutSize)
{
    if (lutSize != 256 && lutSize != 1024)
        throw twerror_exception(vora::kErrorInvalidArgument);
    return lutSize - 1;
}

bool Y_asc(const targetYPair& a, const targetYPair& b) { return a.Y < b.Y; }

unsigned LutValueToBlackLevel(double value, unsigned steps)
{
    requireSteps(steps);
    requireFinite({value});
    // Adding 0.5 before truncating rounds to the nearest level: a value worth 10.4 steps gives 10,
    // one worth 10.6 gives 11. Negative values end at level 0.
    return clampLevel(std::trunc(value / (kBlackLevelMax / steps) + 0.5), steps);
}

double BlackLevelToLutValue(unsigned level, unsigned steps)
{
    requireSteps(steps);
    const double v = level * (kBlackLevelMax / steps);
    // The cap handles levels above steps, and rounding that could push the top level slightly past
    // the maximum.
    return kBlackLevelMax < v ? kBlackLevelMax : v;
}

// Finds how much of two primaries to add to the black so that the mix has chromaticity (x, y), and
// returns the mix's Y. Channel 0 leaves red alone and mixes green and blue, 1 mixes red and blue,
// and any other value mixes red and green.
double CalcTargetBlackYWithNoChangeOfOneColor(double x, double y, colour red, colour green, colour blue, colour black,
                                              int fixedChannel, bool* negative)
{
    const colour& p = fixedChannel == 0 ? green : red;
    const colour& q = fixedChannel == 0 || fixedChannel == 1 ? blue : green;
    const double sp = p.X + p.Y + p.Z;
    const double sq = q.X + q.Y + q.Z;
    const double sk = black.X + black.Y + black.Z;

    // For black + k0 * p + k1 * q, X must equal x times X + Y + Z, and Y must equal y times that
    // sum. Collecting the terms of k0 and k1 gives these two linear equations, with the black's
    // own share on the right side.
    const double m[4] = {
        sp * x - p.X,
        sq * x - q.X,
        sp * y - p.Y,
        sq * y - q.Y,
    };
    const double v[2] = {black.X - x * sk, black.Y - y * sk};
    double k[2] = {NAN, NAN};
    try {
        (~matrixtmp<double>(m, 2, 2) * matrixtmp<double>(v, 2, 1)).copyToArray(k, 2);
    } catch (const twerror_exception&) {
        // The two primaries and the target chromaticity lie on one line.
        throw twerror_exception(TWCode::kColourCalculation);
    }
    // A negative amount would mean taking light away from the black, which adding primaries cannot
    // do; the flag reports this while the Y is still returned.
    const double result = black.Y + k[0] * p.Y + k[1] * q.Y;
    requireFinite({k[0], k[1], result});
    *negative = k[0] < 0 || k[1] < 0;
    return result;
}

colour RecalcTargetBlackXYZ(double x, double y, double minimumY, colour red, colour green, colour blue, colour black)
{
    targetYPair candidates[3];
    for (int channel = 0; channel < 3; ++channel) {
        bool negative = false;
        const double cy = CalcTargetBlackYWithNoChangeOfOneColor(x, y, red, green, blue, black, channel, &negative);
        candidates[channel] = {cy, negative};
    }
    // Equal candidates keep the channel order.
    std::stable_sort(candidates, candidates + 3, Y_asc);

    // Takes the darkest candidate that needs no negative amount. If Y values 0.2, 0.3 and 0.5 come
    // with only the first flagged, 0.3 is chosen. The brightest is the fallback when both others
    // are flagged, whatever its own flag says.
    const targetYPair* chosen = &candidates[2];
    for (int i = 0; i < 2; ++i) {
        if (!candidates[i].negative) {
            chosen = &candidates[i];
            break;
        }
    }
    // A negative minimum switches the floor off. Otherwise a minimum of 0.4 lifts a chosen 0.3 to
    // 0.4, and X and Z are derived afterwards so that the chromaticity stays at (x, y).
    double Y = chosen->Y;
    if (!(minimumY < 0) && minimumY > Y)
        Y = minimumY;

    colour c{};
    c.Y = Y;
    c.x = x;
    c.y = y;
    calc_formulas::fillXZ(c);
    requireFinite({c.X, c.Y, c.Z});
    return c;
}

bool BlackLevelCalibration(double targetY, double measuredY, double slope, double tolerance, unsigned steps,
                           double* value)
{
    requireSteps(steps);
    requireFinite({targetY, measuredY, tolerance, *value});
    // The slope is the white's luminance; without it there is no step size.
    if (!std::isfinite(slope) || !(slope > 0.0))
        throw twerror_exception(vora::kErrorInvalidArgument);

    const double step = kBlackLevelMax / steps;
    const unsigned level = LutValueToBlackLevel(*value, steps);
    const double diff = targetY - measuredY;
    if (tolerance > std::fabs(diff))
        return true;
    // No level is left in the needed direction, so the search ends although the target was not
    // reached.
    if (diff > 0 && level >= steps)
        return true;
    if (diff < 0 && level == 0)
        return true;

    // Dividing by slope * step turns the luminance error into levels. At level 10 with an error
    // worth 10 levels the result is trunc(10 + 7 + 0.5) = 17.
    const unsigned next = clampLevel(std::trunc(level + 0.7 * diff / (slope * step) + 0.5), steps);
    *value = std::min(kBlackLevelMax, next * step);
    return false;
}

bool BlackBalanceCalibration(colour targetBlack, colour measuredBlack, colour red, colour green, colour blue,
                             colour white, double tolerance, bool quantise, unsigned steps, double* redOffset,
                             double* greenOffset, double* blueOffset)
{
    // Without quantising, steps is not used and may hold any value.
    if (quantise)
        requireSteps(steps);
    const double dE = calc_formulas::deltaE76(targetBlack, measuredBlack);
    if (tolerance > dE)
        return true;

    double d[3];
    rgbCorrection(targetBlack, measuredBlack, red, green, blue, white, d);
    double* const offsets[3] = {redOffset, greenOffset, blueOffset};
    double next[3];
    for (int c = 0; c < 3; ++c) {
        requireFinite({*offsets[c]});
        next[c] = RoundToRange(*offsets[c] + 0.7 * d[c], 1.0, 0.0);
        // The round trip snaps the offset to the level grid: 10.6 steps become exactly 11.
        if (quantise)
            next[c] = BlackLevelToLutValue(LutValueToBlackLevel(next[c], steps), steps);
    }
    // Written in a second loop, because a non-finite offset in a later channel would otherwise
    // throw after earlier ones had changed.
    for (int c = 0; c < 3; ++c)
        *offsets[c] = next[c];
    return false;
}

void FillLUT(std::vector<unsigned> anchors, std::vector<double> x, std::vector<double>& table)
{
    // x and the table may differ in length; an anchor pair with entries between must fit within
    // both.
    fillLut(anchors, x.data(), x.size(), table.data(), table.size());
}

void FillLUT(std::vector<unsigned> anchors, const double (*x)[256], double (*table)[256])
{
    fillLut(anchors, *x, 256, *table, 256);
}

bool GrayBalanceCalibration(unsigned tone, colour measured, const std::vector<unsigned>& anchors, colour red,
                            colour green, colour blue, colour white, colour black, std::vector<double> toneTargets,
                            double lowToneTolerance, double highToneTolerance, matrixtmp<double> colourMatrix,
                            std::vector<double>* redTable, std::vector<double>* greenTable,
                            std::vector<double>* blueTable)
{
    // A quarter of the tones, rounded down to a multiple of 64: 64 for 256, 256 for 1024.
    const unsigned q = static_cast<unsigned>(toneTargets.size() / 4) & ~63u;
    // The pointers refer to the caller's own vectors, so the results are written in place and the
    // sizes do not change.
    double* const tables[3] = {redTable->data(), greenTable->data(), blueTable->data()};
    const std::size_t sizes[3] = {redTable->size(), greenTable->size(), blueTable->size()};
    return grayBalance(tone, measured, anchors, red, green, blue, white, black, toneTargets.data(), toneTargets.size(),
                       q, lowToneTolerance, highToneTolerance, colourMatrix, tables, sizes, true);
}

bool GrayBalanceCalibration(unsigned tone, colour measured, const std::vector<unsigned>& anchors, colour red,
                            colour green, colour blue, colour white, colour black, const double (*toneTargets)[256],
                            double lowToneTolerance, double highToneTolerance, matrixtmp<double> colourMatrix,
                            double (*redTable)[256], double (*greenTable)[256], double (*blueTable)[256])
{
    double* const tables[3] = {*redTable, *greenTable, *blueTable};
    const std::size_t sizes[3] = {256, 256, 256};
    // The fixed 64 is the same low-tone limit that the vector form computes for 256 tones. Unlike
    // there, the last argument keeps the refill on at the first anchor too.
    return grayBalance(tone, measured, anchors, red, green, blue, white, black, *toneTargets, 256, 64, lowToneTolerance,
                       highToneTolerance, colourMatrix, tables, sizes, false);
}
