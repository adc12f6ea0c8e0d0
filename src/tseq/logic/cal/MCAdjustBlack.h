// Base of the black steps: lifts the bottom of the LUT by an offset until the black meets the target.
#pragma once

#include <memory>
#include <vector>

#include "MCTarget.h"
#include "huecalc/ColourRecords.h"
#include "logic/MCLogic.h"

namespace Logic {

class MCAdjustBlack : public MCLogic {
public:
    // A black luminance, flagged when reaching it would take a negative amount of a primary.
    struct TargetYPair {
        double Y = 0.0;
        bool negative = false;
    };

    MCAdjustBlack() : MCLogic(14, 15, true) {}
    // Black balance under policy 2 or for black-level type 2, otherwise the black level.
    static std::unique_ptr<MCAdjustBlack> New(MCPolicy policy, const MCTarget::BlackLevel& blackLevel);

    // The largest offset the steps convert.
    static double BlackLevelMaxRatio() { return 0.045; }
    // An offset in steps of 0.045 / N, rounded; 0 for an offset not above 0, at most N.
    static unsigned LUTValueToBlackLevel(double offset, unsigned n);
    static double BlackLevelToLUTValue(unsigned level, unsigned n);
    static bool TargetYPairAscend(const TargetYPair& a, const TargetYPair& b) { return a.Y < b.Y; }

    // The black luminance at the target's chromaticity when the native black gets the two primaries
    // other than channel's (0 red, 1 green, else blue). Parallel lines (no solution) throw MCCode::NoColourMatrix.
    static TargetYPair targetBlackWithNoChangeOnOneColor(const colour& target, const PrimaryColours& primaries,
                                                         int channel);
    // The target raised to the lowest black the panel reaches at its chromaticity.
    static colour recalcTargetBlack(const colour& target, const PrimaryColours& primaries);

    // The final LUT: each channel's target curve lifted by its offset.
    static void setTargetLUTWithOffset(MCCalibrator* c, double offsetR, double offsetG, double offsetB);

protected:
    // (i / (N - 1))^2.2, the curve the loops lift while they measure.
    static std::vector<double> ramp(unsigned n);
};

} // namespace Logic
