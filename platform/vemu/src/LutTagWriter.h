// Builds the A2B0 and B2A0 LUT tags of a device from its measured grid.
#pragma once

#include <lcms2.h>

#include <optional>

#include "FlatGrid.h"
#include "MeasuredGrid.h"

namespace vemu {

class LutTagWriter {
public:
    // Adds A2B0 with gridA points and B2A0 with gridB points per axis to the profile.
    static void append(cmsHPROFILE profile, const MeasuredGrid& measured, int gridA, int gridB);
    // The same tags, to the byte, from the plain sampler and search throughout: many times slower, the reference
    // that append is held to.
    static void appendPlain(cmsHPROFILE profile, const MeasuredGrid& measured, int gridA, int gridB);

    // Device RGB 0..1 whose PCS XYZ is nearest to target (clipped to the device gamut), searched from the target
    // taken back along the grid's channel ramps.
    static Vec3 invert(const MeasuredGrid& measured, const Vec3& target);
    // The same search on the flat sampler of the grid: the same result, bit for bit.
    static Vec3 invert(const FlatGrid& flat, const Vec3& target);
    // The search from a nearby device RGB (a neighbouring node's), which the tables use: the device RGB that meets
    // target, the same as invert() gives to well below the tables' rounding; nothing when it does not meet the
    // target (a colour outside the gamut, where the start decides where the search stops).
    static std::optional<Vec3> invertNear(const FlatGrid& flat, const Vec3& start, const Vec3& target);
};

} // namespace vemu
