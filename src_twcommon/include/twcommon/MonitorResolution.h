// A monitor's screen size, found by serial and product among the displays as they are now.
#pragma once

namespace tw {

// True with the width and height of the first screen whose serial (also zero-padded to 8
// characters) is serial and whose product is product (any when empty; null counts as empty); null
// outputs are skipped. False, nothing stored, when no screen matches.
bool GetMonitorResolution(const char* serial, const char* product, unsigned int* width, unsigned int* height);

} // namespace tw
