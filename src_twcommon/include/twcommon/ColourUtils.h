// The colour utilities and chromaticity-plane geometry the procs plug-in shares, built into this library in namespace
// tw.
#pragma once

#include <cstdint>

#include "huecalc/ColourRecords.h"
#include "twbase/MatrixTmp.h"

namespace tw {
#include "chromaticity_geometry_functions.inc"
#include "colour_utils_functions.inc"

// The target's chromaticity moved into the triangle of the three primaries; only x, y set.
inline colour Colour_RecalcTargetxy(colour target, colour red, colour green, colour blue)
{
    return RecalcTargetxy(target, red, green, blue);
}
} // namespace tw
