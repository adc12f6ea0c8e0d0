// Writes the colorant and tone-curve tags of a device's matrix model into a profile.
#pragma once

#include <cstdint>

#include "MatrixModel.h"

namespace vemu {

class MatrixTagWriter {
public:
    static constexpr int kCurveEntries = 256;

    // Writes rXYZ, gXYZ, bXYZ and rTRC, gTRC, bTRC through the profile's handle.
    static void append(int32_t profile, const MatrixModel& model);
};

} // namespace vemu
