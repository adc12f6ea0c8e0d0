/*
 * Measures the primaries, settles which gray levels to correct, then works upwards through them,
 * showing each as a patch and correcting the three LUTs from the measured error. The LUT vectors
 * are read once and carried through all tones, so each correction builds on the earlier ones. Each
 * visited tone joins the sorted anchors, which pins its corrected value while later tones reshape
 * the levels above it.
 */
#include "logic/cal/MCAdjustGrayBalance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "MCCalibrator.h"
#include "logic/MCColourArithmetic.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCSensorUtil.h"
#include "logic/MCStepUtil.h"
#include "logic/MCToneCurve.h"

namespace Logic {

namespace {

const double kDefaultToneRatios[12] = {0.0469, 0.0978, 0.1486, 0.1994, 0.2463, 0.2972,
                                       0.348,  0.3988, 0.4497, 0.5005, 0.5474, 0.5982};

} // namespace

void MCAdjustGrayBalance::doExec(MCCalibrator* c)
{
    const char* s = c->serial();
    const char* p = c->product();
    const MCTarget& target = c->target();
    const unsigned n = c->lutSize();
    PrimaryColours& calibrated = c->calibratedXYZ();
    MCSensorMeasurePrimaryColors(c, &calibrated, true);

    std::vector<unsigned> tones = c->grayBalanceTones();
    if (tones.empty()) {
        // The default tones are fractions of the clip level, so none is spent on the clipped top:
        // with clip 1023, ratio 0.5005 gives 512.01 and rounds to 512.
        const unsigned clip = calculateClipLevel(c);
        for (double ratio : kDefaultToneRatios)
            tones.push_back(static_cast<unsigned>(std::trunc(ratio * clip + 0.5)));
    }
    std::vector<double> tr(n), tg(n), tb(n);
    MCCalcTargetRGBTRC(target.gamma, calibrated.white.Y, calibrated.black.Y, tr, tg, tb);

    if (target.isPolicy(1)) {
        const unsigned lowest =
            MCSubdueGrayColorLowestTone(calibrated.white, calibrated.black, tr, tones, c->minimumAdjustBrightness());
        // The gap scales with the table: 1024 levels give 12, so with a lowest tone of 40, tone 51
        // is dropped and 52 kept. The signed subtraction matters, since a tone below the lowest
        // would otherwise wrap to a huge distance and be kept.
        const int32_t gap = static_cast<int32_t>(3 * n / 256);
        std::vector<unsigned> kept{lowest};
        for (unsigned t : tones)
            if (static_cast<int32_t>(t) - static_cast<int32_t>(lowest) >= gap)
                kept.push_back(t);
        tones = kept;
    }

    // The two end levels bound the interpolation and are not corrected themselves, because the
    // validation below drops both from the tones.
    std::vector<unsigned> adjusted{0, n - 1};
    std::vector<double> red(n), green(n), blue(n);
    MCGetLUT(s, p, red, green, blue, true);
    // The red curve serves for all three channels from here on, since New picks this step only
    // when they share one curve.
    tones = validateAdjustmentTones(tr, tones);
    const matrixtmp<double> emulation = c->emulationMatrix();

    for (unsigned tone : tones) {
        c->checkCancel();
        // The tone has to be an anchor before the correction runs, or refilling the LUT would
        // overwrite its corrected entry with an interpolated one.
        adjusted.push_back(tone);
        std::sort(adjusted.begin(), adjusted.end());
        const double v = static_cast<double>(tone) / static_cast<double>(n - 1);
        MCShowPatch(c, v, v, v);
        // The patch stays up while the LUT beneath it changes. A tone still out of precision after
        // ten measurements keeps its last correction and the next tone starts.
        for (int attempt = 0; attempt < 10; ++attempt) {
            colour m{};
            c->measureOrThrow(&m, 1);
            if (adjustGrayBalance(c, tone, m, adjusted, calibrated, tr, emulation, red, green, blue))
                break;
            MCSetLUT(s, p, red, green, blue);
            c->checkCancel();
        }
    }
}

unsigned MCAdjustGrayBalance::calculateClipLevel(MCCalibrator* c)
{
    const unsigned n = c->lutSize();
    const std::vector<double>& table = c->target().gamma.green.table;
    if (table.size() != n)
        return n - 1;
    // The scan runs down from the top to the last entry below 1.0: in a 1024-entry table where
    // that is index 1021, the clip level is 1022. The cap covers a table whose top entry is itself
    // below 1.0.
    for (size_t i = table.size(); i-- > 0;)
        if (table[i] < 1.0)
            return std::min<unsigned>(static_cast<unsigned>(i + 1), n - 1);
    return n - 1;
}

std::vector<unsigned> MCAdjustGrayBalance::validateAdjustmentTones(const std::vector<double>& trc,
                                                                   const std::vector<unsigned>& tones)
{
    std::vector<unsigned> out;
    if (tones.empty() || trc.empty())
        return out;
    const unsigned last = static_cast<unsigned>(trc.size() - 1);
    std::vector<unsigned> all = tones;
    all.push_back(0);
    all.push_back(last);
    std::sort(all.begin(), all.end());
    for (size_t k = 1; k < all.size(); ++k) {
        // The range test comes first so that both indices stay inside trc. A duplicate differs
        // from its twin by zero and drops out, and the added 0 gives the lowest tone something to
        // be compared with.
        const unsigned a = all[k - 1], b = all[k];
        // A tone at or beyond the last level is not looked at.
        if (b < last && std::fabs(trc[b] - trc[a]) > std::numeric_limits<double>::epsilon())
            out.push_back(b);
    }
    return out;
}

bool MCAdjustGrayBalance::adjustGrayBalance(MCCalibrator* c, unsigned tone, const colour& measured,
                                            const std::vector<unsigned>& adjusted, const PrimaryColours& calibrated,
                                            const std::vector<double>& trc, const matrixtmp<double>& emulation,
                                            std::vector<double>& red, std::vector<double>& green,
                                            std::vector<double>& blue) const
{
    const colour& w = calibrated.white;
    // The curve value is stretched between black and white luminance: white 100, black 0.5 and trc
    // 0.2 give 20.4, so f is 0.204. Scaling X, Y and Z by the same factor keeps the chromaticity
    // of the white.
    const double f = ((w.Y - calibrated.black.Y) * trc[tone] + calibrated.black.Y) / w.Y;
    colour target{};
    target.X = w.X * f;
    target.Y = w.Y * f;
    target.Z = w.Z * f;
    if (c->checkGrayPrecision(tone, target, measured))
        return true;
    // The XYZ error is turned into RGB through the calibrated primaries and then passed through
    // the emulation matrix, which leaves one signed step per channel LUT.
    const double d[3] = {target.X - measured.X, target.Y - measured.Y, target.Z - measured.Z};
    double delta[3] = {};
    (emulation * (MCXYZtoRGBMatrix(calibrated) * matrixtmp<double>(d, 3, 1))).copyToArray(delta, 3);
    std::vector<double>* luts[3] = {&red, &green, &blue};
    for (int k = 0; k < 3; ++k) {
        std::vector<double>& lut = *luts[k];
        // Only 70 percent of the step is taken, so a delta of 0.01 moves the entry by 0.007 and
        // the next measurement judges what remains.
        lut[tone] = std::clamp(lut[tone] + 0.7 * delta[k], 0.0, 1.0);
        fillLUT(adjusted, trc, lut);
    }
    return false;
}

} // namespace Logic
