// Profile data of preset colour modes: what a mode promises, turned into a profile-data record.
#pragma once

#include <array>

namespace tw {
namespace profile {

// The ProfileData XML of the colour mode with that Index in the settings, by size query: length
// receives the text's size with its terminating zero; a buffer receives the text when *length
// (its capacity) holds that size, else nothing, and *length the size it needs. 0 on success; 6
// when no mode has the index (before the monitor is asked anything); 1 or another code otherwise.
int CreateProfileDataForStandardMode(const char* serial, const char* product, const char* colorModeSettingsXml,
                                     unsigned int colorModeIndex, char* buffer, unsigned long* length, bool tenBitLut);

// Kept for the library's callers: does nothing and returns 0.
int CreateProfileDataForCalibrationMode(const char*, const char*, const char*, const char*, char*);

// The paper-simulation tone curve, relative output per input level i / 255.
extern const std::array<double, 256> LutVORA_PAPER;

} // namespace profile
} // namespace tw
