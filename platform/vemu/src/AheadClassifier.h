// Chooses the device's main patch list from its ahead measurement.
#pragma once

#include "huecalc/ColourRecords.h"

namespace vemu {

class AheadClassifier {
public:
    // Largest departures still taken for an additive display and for one shared tone curve, as a
    // share of the white's luminance above black.
    static constexpr double kAdditivityTolerance = 0.03;
    static constexpr double kSharedToneTolerance = 0.02;

    // The patch-list type for measurements on the ahead list (count must be its length): the grid (0)
    // when the primaries do not add up to the secondaries and the white, else the shared-tone matrix
    // list when red, green and blue follow the grey's tone curve, else the per-channel one. Throws
    // VemuException (bad argument) for a wrong count, values that are not finite, or a white no
    // brighter than black.
    static int type(const XYZColour* measured, int count);
};

} // namespace vemu
