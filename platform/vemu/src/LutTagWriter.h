// Builds the A2B0 and B2A0 LUT tags of a device from its measured grid.
#pragma once

#include <lcms2.h>

#include "FlatGrid.h"
#include "MeasuredGrid.h"

namespace vemu {

class LutTagWriter {
public:
    // Adds A2B0 with gridA points and B2A0 with gridB points per axis to the profile.
    static void append(cmsHPROFILE profile, const MeasuredGrid& measured, int gridA, int gridB);

    // Device RGB 0..1 whose PCS XYZ is nearest to target (clipped to the device gamut).
    static Vec3 invert(const MeasuredGrid& measured, const Vec3& target);
    // The same search on the flat sampler of the grid, which the tables use: the same result, bit for bit.
    static Vec3 invert(const FlatGrid& flat, const Vec3& target);
};

} // namespace vemu
