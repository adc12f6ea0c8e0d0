// The calibrations every convergence check runs: each target on the panels it is meant for.
#pragma once

#include <ostream>

#include "calibrator/tests/CalibratorWorld.h"

namespace calibrator_test {

// Black type and level stand beside the spec because makeTarget always sets black type 0; a check
// has to apply these two to the target afterwards.
struct Case {
    const char* name;
    const char* serial;
    const char* product;
    TargetSpec spec;
    int32_t blackType;
    double blackLevel;
};

// Without primaries their coordinates stay 0, so the gamut step settles for the identity matrix.
inline const TargetSpec k6500Gamma22{
    "6500K/120/gamma2.2", 0.3127, 0.3290, 120, TargetSpec::Gamma22Curve, false, {}, 0, 1};
inline const TargetSpec k5000LStar{"5000K/80/L*", 0.3457, 0.3585, 80, TargetSpec::LStar, false, {}, 0, 1};
// Clipping 1 selects the computed gamut matrix.
inline const TargetSpec kSRGBClipped{"sRGB gamut clipped",
                                     0.3127,
                                     0.3290,
                                     120,
                                     TargetSpec::Gamma22Curve,
                                     true,
                                     {0.64, 0.33, 0.30, 0.60, 0.15, 0.06},
                                     1,
                                     1};
// Clipping 0 with primaries given selects the measured, round-by-round gamut correction.
inline const TargetSpec kWideIterative{"wide gamut iterative",
                                       0.3127,
                                       0.3290,
                                       120,
                                       TargetSpec::Gamma22Curve,
                                       true,
                                       {0.64, 0.33, 0.21, 0.71, 0.15, 0.06},
                                       0,
                                       1};

// StableLStarBlackLevel is the one case with black type 1, and so the one that searches for a
// black level, here 0.4; the others keep the panel's own black.
inline const Case kCases[] = {
    {"StableGamma22", kStableS, kStableP, k6500Gamma22, 0, 0},
    {"UnstableGamma22", kUnstableS, kUnstableP, k6500Gamma22, 0, 0},
    {"StableLStarBlackLevel", kStableS, kStableP, k5000LStar, 1, 0.4},
    {"UnstableLStar", kUnstableS, kUnstableP, k5000LStar, 0, 0},
    {"UnstableSRGBClipped", kUnstableS, kUnstableP, kSRGBClipped, 0, 0},
    {"WidePanelIterativeGamut", kWideS, kWideP, kWideIterative, 0, 0},
};

// GoogleTest finds this overload by the argument's namespace and prints the case name instead of
// raw bytes.
inline void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

} // namespace calibrator_test
