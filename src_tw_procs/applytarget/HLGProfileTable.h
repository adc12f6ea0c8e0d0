// Adds the HLG look-up table of a monitor's HLG system gamma to an open display profile.
#pragma once

#include <cstdint>

#include "huecalc/ColourRecords.h"
#include "profile/IccProfTRC.h"

class HLGProfileTable {
public:
    static constexpr int kGridPoints = 33;
    static constexpr int kPatchCount = kGridPoints * kGridPoints * kGridPoints;

    // The system gamma of a monitor's HLG system-gamma value: 1..5 give 1.1..1.5. Any other value
    // throws IccProfErrBadArgument (0 means no table and is the caller's to skip).
    static double systemGamma(uint32_t value);

    // Computes the table for value on the grid of the emulation library and adds its LUT and
    // colorant tags to the profile. curves non-null: red, green, blue tone curves written again
    // afterwards. Throws IccProfError; a bad value leaves the profile untouched.
    static void append(int32_t handle, const PrimaryColours& primaries, uint32_t value, bool reflectBlack,
                       const IccProfTRC* curves);
};
