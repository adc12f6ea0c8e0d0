// Ideal XYZ of RGB patches as a display profile describes them (absolute colorimetric, through the platform's colour
// management).
#pragma once

#include <cstdint>

#include "huecalc/ColourRecords.h"

// An RGB-to-XYZ transform; opaque to callers.
struct RGB2XYZTransform;

extern "C" {
// Reads red, green, blue of each input record and writes X, Y, Z, x, y of the
// output record at the same position; true when the transform was made and
// the conversion succeeded.
bool TW_TransformConvertRGB2XYZ(const char* profilePath, const colour* input, colour* output, unsigned long count);
}

// Null after writing the reason to standard error.
RGB2XYZTransform* CreateRGB2XYZTransform(const char* profilePath);
void ReleaseRGB2XYZTransform(RGB2XYZTransform* transform);
// The profile in the file (path as UTF-8), or null; release with ReleaseProfile.
void* CreateProfileWithPath(const char* path);
void ReleaseProfile(void* profile);
// The conversion's success flag; records change only on success.
bool TransformConvert(const RGB2XYZTransform* transform, const colour* input, colour* output, unsigned long count);
// One step of the walk over the installed colour-management modules: takes
// the first module, and the preferred one when it comes. Always continues.
bool IterateCMMs(std::uint32_t module, std::uint32_t* chosen, bool* any);
