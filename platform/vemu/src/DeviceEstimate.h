// Estimates a device's XYZ on every node of an n x n x n grid from its measured patch list.
#pragma once

#include <cstddef>

#include "huecalc/ColourRecords.h"

namespace vemu {

class DeviceEstimate {
public:
    // Fills n^3 entries of out (red slowest, blue fastest) in the measurement's own units and
    // answers their number. Grid lists (type 0) of any m^3 patches are interpolated between their
    // nodes, so with m = n the entries are the measurements; matrix lists go through their matrix
    // model. Either may be followed by the tone list. Throws VemuException (bad argument) for a
    // count that fits no such list, values that are not finite or a device that does not rise.
    static size_t estimate(int n, int type, const XYZColour* measured, int count, XYZColour* out);

    // Points per axis of a grid list of count patches, optionally followed by the tone list; 0 when none fits.
    static int gridOf(int count, bool* withTone);
};

} // namespace vemu
