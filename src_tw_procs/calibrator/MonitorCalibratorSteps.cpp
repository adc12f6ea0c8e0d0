// The engine's adjustment steps: brightness, white gains, black, gamut and gray balance.
#include "calibrator/MonitorCalibrator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "calibration/ABrightnessCalibration.h"
#include "calibration/ACalibrationUtil.h"
#include "calibration/AGainCalibration.h"
#include "calibration/AGamutCalibration.h"
#include "calibration/ALUTCalibration.h"
#include "calibrator/CalibratorSupport.h"
#include "huecalc/huecalc.h"
#include "libCalHelper.h"
#include "monitor/TWMonitorUtils.h"

namespace vora {

using namespace calibrator_detail;

namespace {

// The curve the black steps lift: the run's table size at gamma 2.2.
std::vector<double> blackBaseCurve(const CPCalibrationTarget& t)
{
    // A curve target sets the size by trcR, so the working table has as many entries as the curve
    // it stands in for; other tone types get 256.
    const size_t n = t.gammaTypeG == CPTargetGammaCurve ? t.trcR.size() : 256;
    return powerTable(n, 2.2);
}

std::vector<double> lifted(double offset, const std::vector<double>& curve)
{
    std::vector<double> out;
    CalcLUTWithOffsetAndTRC(offset, curve, out);
    return out;
}

matrixtmp<double> columnsOf(const double c[3][3])
{
    // c[k] is column k.
    const double v[9] = {c[0][0], c[1][0], c[2][0], c[0][1], c[1][1], c[2][1], c[0][2], c[1][2], c[2][2]};
    // With red, green and blue XYZ triples in c, the first three values of v are the three X's, so
    // the matrix times a column of channel weights gives the mixed XYZ.
    return matrixtmp<double>(v, 3, 3);
}

// Turns a 3x1 column of weights into a diagonal matrix, so that multiplying by it on the right
// scales each column by its own weight.
matrixtmp<double> diagonalOf(const matrixtmp<double>& column)
{
    double v[3] = {};
    column.copyToArray(v, 3);
    return diagonal3(v[0], v[1], v[2]);
}

// A coordinate of exactly 0 counts as not given, and one such coordinate is enough to make both
// gamut methods fall back to the identity matrix.
bool allPrimariesSet(const CPCalibrationTarget& t)
{
    return t.red.x != 0 && t.red.y != 0 && t.green.x != 0 && t.green.y != 0 && t.blue.x != 0 && t.blue.y != 0;
}

} // namespace

// ---- Brightness ----

void MonitorCalibrator::adjustBrightness()
{
    if (TWMonitorIsUnstablePanel(serial, product))
        adjustBrightnessForUnstablePanel();
    else
        adjustBrightnessForStablePanel();
}

void MonitorCalibrator::adjustBrightnessForStablePanel() { adjustBrightnessForStablePanelWith(plainReader()); }

// Type 2 searches for the target luminance between ratio 0 and 1, type 1 holds the minimum and
// type 0 the maximum. The reader passed in takes the search readings; the first reading at full
// ratio is a plain measurement.
void MonitorCalibrator::adjustBrightnessForStablePanelWith(const PatchReader& read)
{
    reportPhase(CalibrationPhaseBrightnessBegin);
    const colour white = patchOf(1, 1, 1);
    showColorPatch(white);
    switch (target.brightnessType) {
    case 2: {
        // Full brightness is measured first so that the history starts with a known pair of ratio
        // and luminance before the search begins from the dark end.
        setBrightnessRatio(1.0);
        settle(500);
        const colour w = measureColorPatch(white);
        std::vector<ABrightnessRecord> history{{1.0, w.Y}};
        setBrightnessRatio(0.0);
        // The ratio has just dropped by the full 1.0, for which brightnessSettleMs with factor 6
        // would also give 7000 ms.
        settle(7000);
        colour m = read(white);
        reportProgress(CalibrationPhaseNone, currentPatch, m);
        double previous = 0.0;
        double next = 0.0;
        // After 20 rounds without a match the last ratio set simply stays; no error is raised.
        for (int round = 0; round < 20; ++round) {
            if (BrightnessCalibration(target.brightness, m.Y, threshold.brightnessTolerance, history, &next))
                break;
            setBrightnessRatio(next);
            // The wait depends on the distance from the ratio set before, so previous may only be
            // updated after this call.
            settle(brightnessSettleMs(previous - next, 6.0));
            m = read(white);
            reportProgress(CalibrationPhaseNone, currentPatch, m);
            previous = next;
        }
        break;
    }
    case 1:
        setBrightnessRatio(0.0);
        settle(6000);
        break;
    case 0:
        setBrightnessRatio(1.0);
        settle(500);
        break;
    default: throw twerror_exception(TWCode::kNotAccepted);
    }
    // The result is stored and the end phase reported before the cancel check, so a cancel at this
    // point still leaves the step complete.
    updateBrightnessResult();
    reportPhase(CalibrationPhaseBrightnessEnd);
    checkCancel();
}

void MonitorCalibrator::adjustBrightnessForUnstablePanel()
{
    reportPhase(CalibrationPhaseBrightnessBegin);
    switch (target.brightnessType) {
    case 2:
        // The helper works in whole brightness steps between the panel's limits. Its return value
        // is not used: a target out of reach leaves the panel at the limit it ran into, and the
        // step finishes normally.
        adjustBrightnessForUnstablePanelHelper(&MonitorCalibrator::setBrightness, &MonitorCalibrator::getBrightness,
                                               getMaxBrightness(), getMinBrightness());
        break;
    case 1:
        setBrightnessRatio(0.0);
        settle(500);
        break;
    case 0:
        setBrightnessRatio(1.0);
        settle(500);
        break;
    default: throw twerror_exception(TWCode::kNotAccepted);
    }
    finishBrightnessForUnstablePanel();
}

double MonitorCalibrator::brightnessSettleMs(double step, double k)
{
    // The cube root keeps waits long even for small steps: with k = 6 a step of 1.0 waits 7000 ms,
    // a step of 0.125 still waits 4000 ms (6 * 0.5 + 1 seconds), and no step at all waits 1000 ms.
    return std::trunc((k * std::cbrt(std::fabs(step)) + 1.0) * 1000.0);
}

void MonitorCalibrator::finishBrightnessForUnstablePanel()
{
    if (TWMonitorNeedsFlatfieldTCUpdate(serial, product))
        enableTemperatureCompensationAndSettle();
    updateBrightnessResult();
    reportPhase(CalibrationPhaseBrightnessEnd);
    checkCancel();
}

// Brackets the target in strides of 10 steps, first upward and then downward, and halves the
// bracket until a reading is within 1.0 of the target. Returns false when a limit is reached first
// or 20 halvings don't suffice.
bool MonitorCalibrator::adjustBrightnessForUnstablePanelHelper(BrightnessSetter setter, BrightnessGetter getter,
                                                               long maximum, long minimum)
{
    const colour white = patchOf(1, 1, 1);
    const double T = target.brightness;
    double Y = measureColorPatch(white).Y;
    // Y is captured by reference and always belongs to the value written last, which the loops
    // below rely on.
    auto setAndRead = [&](long value, bool compensate) {
        (this->*setter)(value);
        if (compensate)
            enableTemperatureCompensationAndSettle();
        settle(1000);
        Y = measureColorPatch(white).Y;
    };

    long high = (this->*getter)();
    // Climbs until the reading reaches the target or the maximum is set. A panel that is already
    // bright enough skips this, and its present value becomes the upper end.
    while (Y < T) {
        high = std::max(std::min(high + 10, maximum), minimum);
        setAndRead(high, false);
        if (high == maximum)
            break;
    }
    const double yAtHigh = Y;
    long low = high - 10;
    if (Y >= T) {
        // The lower end already starts 10 below high, so the first value written is 20 below it:
        // with high at 130, low starts at 120 and 110 is tried first.
        while (Y > T) {
            low = std::max(std::min(low - 10, maximum), minimum);
            setAndRead(low, false);
            if (low == minimum)
                break;
        }
    }
    const double yAtLow = Y;
    // The target lies outside what the panel can show, so there is no bracket to halve, and the
    // limit just written stays in force.
    if ((high >= maximum && T > yAtHigh) || (low <= minimum && yAtLow > T))
        return false;

    const bool needsCompensation = TWMonitorNeedsFlatfieldTCUpdate(serial, product);
    long previous = low;
    for (int round = 0; round < 20; ++round) {
        const long mid = (low + high) / 2;
        // Compensation is enabled again only after a jump of 20 steps or more from the previous
        // value, because it brings its own settling time.
        setAndRead(mid, needsCompensation && std::labs(mid - previous) >= 20);
        const double d = Y - T;
        if (d > 1.0)
            high = mid;
        else if (d < -1.0)
            low = mid;
        else
            return true;
        // With neighbouring ends the integer midpoint is low itself, and the search would stand
        // still. Widening lets it go on: 40 and 41 give 40 again, but 38 and 44 give 41.
        if (high == low + 1) {
            high = std::min(high + 3, maximum);
            low = std::max(low - 2, minimum);
        }
        previous = mid;
    }
    return false;
}

// ---- White gains ----

void MonitorCalibrator::adjustGain() { adjustGainWith(plainReader()); }

// Each round reads white, corrects the three gains and, where the gains ask for it, moves the
// brightness by one step. It ends when the white is close enough, when the oscillation check
// settles it, or after 100 rounds.
void MonitorCalibrator::adjustGainWith(const PatchReader& read)
{
    reportPhase(CalibrationPhaseWhiteBegin);
    // The oscillation check receives only the current round's values, so what it knows of earlier
    // rounds is kept outside this method and has to start afresh for each run.
    InitializeOscillationHistoryData();
    double d[9] = {};
    getDirectMatrix().copyToArray(d, 9);
    // Only the diagonal is carried on, and the first write below replaces the whole matrix with a
    // diagonal one. Run after a gamut step, this would drop that step's off-diagonal terms.
    double gR = d[0], gG = d[4], gB = d[8];
    const colour white = patchOf(1, 1, 1);
    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 0)
            showColorPatch(white);
        checkCancel();
        const colour m = read(white);
        // The last reading stays in calibratedWhite, where the black, gamut and tone curve steps
        // take it from.
        calibratedWhite = m;
        result.whiteAfterAdjustment = m;
        reportProgress(CalibrationPhaseNone, white, m);
        // The goal is built at the luminance just read, so the gains are judged on the white's
        // colour and not on its brightness.
        const colour goal = getTargetWhiteXYZ(m.Y);

        short raw[9] = {};
        getDirectMatrixDirect(&raw);
        const long b = getBrightness();
        if (GainCalibrationOscillationCheck(goal, m, b, &raw)) {
            setDirectMatrixDirect(&raw);
            break;
        }
        signed char direction = 0;
        // Leaving before the matrix is written keeps the accepted reading and the gains in force
        // together.
        if (GainCalibration(goal, m, nativeRed, nativeGreen, nativeBlue, nativeWhite, threshold.whiteDeltaE, &gR, &gG,
                            &gB, &direction))
            break;
        setDirectMatrix(diagonal3(gR, gG, gB));
        settle(500);
        // Type 1 is pinned to the minimum and type 0 to the maximum, so neither may be moved away
        // from its end; type 2 may move both ways until it meets a limit.
        if (direction > 0 && target.brightnessType != 1) {
            if (getBrightness() != getMaxBrightness()) {
                setBrightness(getBrightness() + 1);
                settle(500);
            }
        } else if (direction < 0 && target.brightnessType != 0) {
            if (getBrightness() != getMinBrightness()) {
                setBrightness(getBrightness() - 1);
                settle(500);
            }
        }
    }
    // The loop may have changed the brightness, so the result stored by the brightness step has to
    // be taken again.
    updateBrightnessResult();
    updateGainResult();
    reportPhase(CalibrationPhaseWhiteEnd);
    checkCancel();
}

// ---- Black ----

void MonitorCalibrator::adjustBlack()
{
    if (target.policy == CPCalibrationPolicyBlackBalance || target.blackType == 2)
        adjustBlackBalance();
    else
        adjustBlackLevel();
    checkCancel();
}

MonitorCalibrator::BlackSteps MonitorCalibrator::plainBlackSteps()
{
    return [](size_t tableSize) { return BlackLevelStepsForTableSize(static_cast<unsigned>(tableSize)); };
}

void MonitorCalibrator::adjustBlackLevel() { adjustBlackLevelWith(plainBlackSteps(), plainReader()); }

// Lifts all three channels by one common offset until black reaches the wanted level, working on
// gamma 2.2 tables, and then installs the real tone curves with that offset.
void MonitorCalibrator::adjustBlackLevelWith(const BlackSteps& blackSteps, const PatchReader& read)
{
    reportPhase(CalibrationPhaseBlackLevelBegin);
    const std::vector<double> base = blackBaseCurve(target);
    const colour black = patchOf(0, 0, 0);
    showColorPatch(black);
    double offset = 0.0;
    // Type 0 keeps the panel's own black: it is read once because the tone curves need its
    // luminance, and the offset stays 0.
    if (target.blackType == 0) {
        const colour m = read(black);
        calibratedBlack = m;
        reportProgress(CalibrationPhaseNone, black, m);
    } else {
        // Levels are counted on the tables the run writes; a curve given by its type alone
        // (L*, a gamma value) still runs on 256-entry tables.
        const unsigned steps = blackSteps(base.size());
        for (int round = 0; round < 50; ++round) {
            const colour m = read(black);
            calibratedBlack = m;
            reportProgress(CalibrationPhaseNone, black, m);
            // The reading shows the effect of the table written in the round before, so a match
            // ends the loop without another write.
            if (BlackLevelCalibration(target.blackLevel, m.Y, calibratedWhite.Y, threshold.blackLevelTolerance, steps,
                                      &offset))
                break;
            const std::vector<double> lut = lifted(offset, base);
            setLut(lut, lut, lut);
        }
    }
    setTargetTRCWithOffset(offset, offset, offset);
    reportPhase(CalibrationPhaseBlackLevelEnd);
}

void MonitorCalibrator::adjustBlackBalance()
{
    // Black balance can also be chosen by policy alone; without a black type that carries a level,
    // the requested level is then 0.
    const double level = (target.blackType == 1 || target.blackType == 2) ? target.blackLevel : 0.0;
    adjustBlackBalanceWith(level, plainBlackSteps(), plainReader());
}

// Unlike the black level step, this finds a separate offset for each channel, so that black gets a
// colour as well as a level.
void MonitorCalibrator::adjustBlackBalanceWith(double level, const BlackSteps& blackSteps, const PatchReader& read)
{
    reportPhase(CalibrationPhaseBlackBalanceBegin);
    const std::vector<double> base = blackBaseCurve(target);
    measurePrimaryColors(&calibratedRed, &calibratedGreen, &calibratedBlue, &calibratedWhite, &calibratedBlack);
    // Only type 2 has a black chromaticity of its own; otherwise black is steered to the target
    // white's chromaticity.
    const colour& chroma = target.blackType == 2 ? target.black : target.white;
    const colour goal = RecalcTargetBlackXYZ(chroma.x, chroma.y, level, calibratedRed, calibratedGreen, calibratedBlue,
                                             calibratedBlack);
    const unsigned steps = blackSteps(base.size());
    const colour black = patchOf(0, 0, 0);
    double r = 0.0, g = 0.0, b = 0.0;
    for (int round = 0; round < 10; ++round) {
        const colour m = read(black);
        calibratedBlack = m;
        reportProgress(CalibrationPhaseNone, currentPatch, m);
        if (BlackBalanceCalibration(goal, m, calibratedRed, calibratedGreen, calibratedBlue, calibratedWhite,
                                    threshold.blackBalanceDeltaE, target.policy == CPCalibrationPolicyNoGrayBalance,
                                    steps, &r, &g, &b))
            break;
        setLut(lifted(r, base), lifted(g, base), lifted(b, base));
    }
    setTargetTRCWithOffset(r, g, b);
    reportPhase(CalibrationPhaseBlackBalanceEnd);
}

// The curves are computed from the measured white and black luminance, so both must be current
// before this is called. Each curve is then lifted by its channel's offset, replacing the working
// tables.
void MonitorCalibrator::setTargetTRCWithOffset(double r, double g, double b)
{
    std::vector<double> cr, cg, cb;
    calcTargetRGBTRC(target, calibratedWhite.Y, calibratedBlack.Y, cr, cg, cb);
    setLut(lifted(r, cr), lifted(g, cg), lifted(b, cb));
}

// ---- Gamut ----

void MonitorCalibrator::adjustGamut()
{
    if (target.gamutClipping == 1)
        adjustGamutClippingOn();
    else
        adjustGamutClippingOff();
}

// Computes the gamut matrix in one go from the measured primaries, without reading back the
// outcome.
void MonitorCalibrator::adjustGamutClippingOn()
{
    if (!allPrimariesSet(target)) {
        gamutMatrix = identity3();
        updateGamutResult();
        return;
    }
    reportPhase(CalibrationPhaseGamutBegin);
    measurePrimaryColors(&calibratedRed, &calibratedGreen, &calibratedBlue, nullptr, nullptr);

    // Scales white to a luminance of 1: a reading of 114, 120, 132 becomes 0.95, 1, 1.1.
    const double wv[3] = {calibratedWhite.X / calibratedWhite.Y, 1.0, calibratedWhite.Z / calibratedWhite.Y};
    const matrixtmp<double> w(wv, 3, 1);
    const double pc[3][3] = {{calibratedRed.X, calibratedRed.Y, calibratedRed.Z},
                             {calibratedGreen.X, calibratedGreen.Y, calibratedGreen.Z},
                             {calibratedBlue.X, calibratedBlue.Y, calibratedBlue.Z}};
    const matrixtmp<double> P = columnsOf(pc);
    // The weights in s make the measured primaries add up to w, so in C equal full channels give
    // exactly the calibrated white.
    const matrixtmp<double> s = ~P * w;
    const matrixtmp<double> ds = diagonalOf(s);
    const matrixtmp<double> C = P * ds;
    // The targets carry chromaticities only, so z is the remainder to 1 (0.64 and 0.33 leave
    // 0.03), and the weights in k supply the missing luminances.
    const double ec[3][3] = {{target.red.x, target.red.y, 1.0 - target.red.x - target.red.y},
                             {target.green.x, target.green.y, 1.0 - target.green.x - target.green.y},
                             {target.blue.x, target.blue.y, 1.0 - target.blue.x - target.blue.y}};
    const matrixtmp<double> E = columnsOf(ec);
    const matrixtmp<double> k = ~E * w;
    const matrixtmp<double> dk = diagonalOf(k);
    const matrixtmp<double> Q = E * dk;
    // S turns target channel values into the panel's own. C and Q share the same white, so S maps
    // full white to full white and leaves the white adjustment intact.
    const matrixtmp<double> S = ~C * Q;
    const matrixtmp<double> D = getDirectMatrix();
    // With D on the left, S acts first and the gains already in force are applied to its output.
    const matrixtmp<double> DS = D * S;
    LogMatrix(w, 3, 1);
    LogMatrix(P, 3, 3);
    LogMatrix(s, 3, 1);
    LogMatrix(ds, 3, 3);
    LogMatrix(C, 3, 3);
    LogMatrix(E, 3, 3);
    LogMatrix(k, 3, 1);
    LogMatrix(dk, 3, 3);
    LogMatrix(Q, 3, 3);
    LogMatrix(S, 3, 3);
    LogMatrix(D, 3, 3);
    LogMatrix(DS, 3, 3);
    setDirectMatrix(DS);
    // Gray balance needs the gamut correction alone, so S is kept here without the gains.
    gamutMatrix = S;
    reportPhase(CalibrationPhaseGamutEnd);
    updateGamutResult();
}

void MonitorCalibrator::adjustGamutClippingOff() { adjustGamutClippingOffWith(1, plainReader()); }

// Corrects red, green and blue in turn by measuring each and refining G, for at most 10 rounds per
// primary. G carries over from one primary and pass to the next.
void MonitorCalibrator::adjustGamutClippingOffWith(int passes, const PatchReader& read)
{
    if (!allPrimariesSet(target)) {
        gamutMatrix = identity3();
        updateGamutResult();
        return;
    }
    reportPhase(CalibrationPhaseGamutBegin);
    measurePrimaryColors(&calibratedRed, &calibratedGreen, &calibratedBlue, nullptr, nullptr);
    matrixtmp<double> G = identity3();
    // Taken once, before any write: each round sets D0 * G from this start, whereas reading the
    // matrix back would multiply earlier corrections in again.
    const matrixtmp<double> D0 = getDirectMatrix();
    const colour* goals[3] = {&target.red, &target.green, &target.blue};
    for (int pass = 0; pass < passes; ++pass) {
        for (int p = 0; p < 3; ++p) {
            const colour patch = patchOf(p == 0 ? 1 : 0, p == 1 ? 1 : 0, p == 2 ? 1 : 0);
            showColorPatch(patch);
            const colour t = RecalcTargetxy(*goals[p], calibratedRed, calibratedGreen, calibratedBlue);
            for (int round = 0; round < 10; ++round) {
                const colour m = read(patch);
                reportProgress(CalibrationPhaseNone, patch, m);
                colour goal{};
                // Using the measured luminance leaves only chromaticity to be judged.
                goal.Y = m.Y;
                goal.x = t.x;
                goal.y = t.y;
                Colour_Yxy2XZ(&goal);
                if (GamutCalibration(goal, m, calibratedRed, calibratedGreen, calibratedBlue, calibratedWhite,
                                     threshold.gamutDeltaE, p, &G))
                    break;
                setDirectMatrix(D0 * G);
            }
        }
    }
    gamutMatrix = G;
    reportPhase(CalibrationPhaseGamutEnd);
    updateGamutResult();
}

// ---- Gray balance ----

bool MonitorCalibrator::getGrayBalanceAdjustmentPossibility() const
{
    // Gray balance needs one tone curve common to the three channels: either L* on all, or tables
    // of at least 256 entries that agree. Mixed types and plain gamma values are refused.
    if (target.policy == CPCalibrationPolicyNoGrayBalance)
        return false;
    const int32_t r = target.gammaTypeR, g = target.gammaTypeG, b = target.gammaTypeB;
    if (r == CPTargetGammaLStar && g == CPTargetGammaLStar && b == CPTargetGammaLStar)
        return true;
    if (r != CPTargetGammaCurve || g != CPTargetGammaCurve || b != CPTargetGammaCurve)
        return false;
    if (target.trcR.size() < 256 || target.trcG.size() < 256 || target.trcB.size() < 256)
        return false;
    // Rounds to 16-bit steps before comparing, so tiny floating-point differences don't count; 0.5
    // becomes 32768.
    auto q = [](double v) { return static_cast<long long>(std::trunc(v * 65535.0 + 0.5)); };
    for (size_t i = 0; i < 256; ++i)
        if (q(target.trcR[i]) != q(target.trcG[i]) || q(target.trcR[i]) != q(target.trcB[i]))
            return false;
    return true;
}

void MonitorCalibrator::adjustGrayBalance()
{
    if (getGrayBalanceAdjustmentPossibility()) {
        reportPhase(CalibrationPhaseGrayBalanceBegin);
        measurePrimaryColors(&calibratedRed, &calibratedGreen, &calibratedBlue, &calibratedWhite, &calibratedBlack);
        // The candidates are positions in a 256-entry table; a 1024-entry one scales them by 4, so
        // 12 becomes 48, while the white end is 1023.
        const unsigned a = (target.gammaTypeG == CPTargetGammaCurve && target.trcR.size() == 1024) ? 4 : 1;
        std::vector<unsigned> anchors{0, a == 4 ? 1023u : 255u};
        static const unsigned candidates[12] = {12, 25, 38, 51, 63, 76, 89, 102, 115, 128, 140, 153};

        std::vector<double> R, G, B;
        calcTargetRGBTRC(target, calibratedWhite.Y, calibratedBlack.Y, R, G, B);
        std::vector<unsigned> tones;
        if (target.policy == CPCalibrationPolicyStandard) {
            int lowest = 0;
            dxCheck(LIBCALHELPER_GetSubdueGrayColorLowestCalTone(calibratedWhite, calibratedBlack,
                                                                 R.size() == 1024 ? 1 : 0, R.data(), &lowest));
            tones.push_back(static_cast<unsigned>(lowest));
            for (unsigned c : candidates)
                if (static_cast<long>(c) * static_cast<long>(a) - lowest >= 3 * static_cast<long>(a))
                    tones.push_back(c * a);
        } else {
            for (unsigned c : candidates)
                tones.push_back(c * a);
        }

        std::vector<double> lutR, lutG, lutB;
        // Starts from the tables in force, so the black offset found earlier is kept.
        getLut(lutR, lutG, lutB);
        for (unsigned n : tones) {
            if (n != anchors.back())
                anchors.push_back(n);
            // Anchors grow from the dark end as tones are reached, always in ascending order:
            // after tone 12 they are 0, 12, 255.
            std::sort(anchors.begin(), anchors.end());
            // The divisor is the last index, so tone 51 of a 256-entry table is shown at 0.2.
            const double v = static_cast<double>(n) / static_cast<double>(R.size() - 1);
            const colour patch = patchOf(v, v, v);
            showColorPatch(patch);
            for (int round = 0; round < 10; ++round) {
                const colour m = measure();
                reportProgress(CalibrationPhaseNone, patch, m);
                if (GrayBalanceCalibration(n, m, anchors, calibratedRed, calibratedGreen, calibratedBlue,
                                           calibratedWhite, calibratedBlack, R, threshold.grayDeltaELow,
                                           threshold.grayDeltaEHigh, gamutMatrix, &lutR, &lutG, &lutB))
                    break;
                setLut(lutR, lutG, lutB);
            }
        }
        reportPhase(CalibrationPhaseGrayBalanceEnd);
    }
    // Runs even when gray balance is skipped, since the black step has written tables too.
    updateLUTResult();
}

} // namespace vora
