// The serial-matching screen functions over a given screen list (the exports pass the current one).
#pragma once
#include <vector>

#include "vora/Screen.h"

namespace frame_screens {

// Screens whose serial and the given one, each left-padded with "0" to 8
// characters, are equal; in list order. A null serial is the empty one.
std::vector<vora::Screen> withSerial(const std::vector<vora::Screen>& screens, const char* serial);
int boundsWithSerial(const std::vector<vora::Screen>& screens, const char* serial, int rects[][4], int* count);
int setProfileAllWithSerial(const std::vector<vora::Screen>& screens, const char* serial, const char* profilePath);

} // namespace frame_screens
