// Builds the colorant and tone-curve tags of a device model from measurements on a patch grid.
#pragma once

#include <cstdint>

#include "PatchGrid.h"
#include "huecalc/ColourRecords.h"

namespace vemu {

class MatrixTagWriter {
public:
    static constexpr int kCurveEntries = 256;

    // Writes rXYZ, gXYZ, bXYZ and rTRC, gTRC, bTRC through the profile's handle.
    static void appendFromGrid(int32_t profile, const PatchGrid& grid, const XYZColour* measured, int count);
};

} // namespace vemu
