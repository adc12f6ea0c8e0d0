// Reads the active displays into screens: bounds, mirroring, EDID identity, native size and scale.
#pragma once

#include <vector>

#include "vora/Screen.h"

namespace vora {

// The active displays in the system's order. A display whose EDID is missing or shorter than a
// base block is listed without EDID data. Throws vora::exception when the display list fails.
std::vector<Screen> DetectScreens();

} // namespace vora
