// Device ICC profiles of a measured display: a matrix-based or a LUT-based profile through the profile library.
#pragma once

#include <stdint.h>

#include "MediaEmulation/VSUBPIXEL_DEVICE_FEATURE.h"
#include "huecalc/ColourRecords.h"

#define VDEVEMU_EXPORT __attribute__((visibility("default")))

extern "C" {

// The grid sizes of the device profiles the front end asked for last (process-wide; last set-up wins).
VDEVEMU_EXPORT extern int32_t g_numA2BProfileGridPoint;
VDEVEMU_EXPORT extern int32_t g_numB2AProfileGridPoint;

// Every function answers true for success. A creator writes the whole profile to a temporary file
// beside path and renames it, so path holds either the new profile or what it held before.

VDEVEMU_EXPORT bool VDEVEMU_CreateMatrixBasedIccProfile(const char* path, signed char platformFlag, double version,
                                                        const char* description, const char* copyright,
                                                        VSUBPIXEL_DEVICE_FEATURE feature, const XYZColour* measured,
                                                        int count, const XYZColour* tone, int toneCount);

// measuredGrid must lie in 2..256 and count be measuredGrid^3.
VDEVEMU_EXPORT bool VDEVEMU_CreateLUTBasedIccProfile(const char* path, signed char platformFlag, double version,
                                                     const char* description, const char* copyright, int lutGridA,
                                                     int lutGridB, int measuredGrid, const XYZColour* measured,
                                                     int count, const XYZColour* tone, int toneCount);

// The n x n x n grid colours (R, G, B 0..255, red slowest) into out; answers n, or 0 for n outside 2..256.
VDEVEMU_EXPORT int VDEVEMU_GetPatchListFor3DLUT(int n, RGBColour* out);

VDEVEMU_EXPORT void VDEVEMU_SetNumProfileGridPoint(int a2b, int b2a);

VDEVEMU_EXPORT bool VDEVEMU_SetIccProfileHeader(int32_t profile, signed char platformFlag, double version);

// Version exactly 2.2: version-2 text tags; any other: multi-localised ones in English (US).
VDEVEMU_EXPORT bool VDEVEMU_SetIccProfileCommonTag(int32_t profile, double version, const char* description,
                                                   const char* copyright);

// grid: null, or three grid sizes.
VDEVEMU_EXPORT bool VDEVEMU_SetIccProfileMatrixBasedTag(int32_t profile, VSUBPIXEL_DEVICE_FEATURE feature,
                                                        const int* grid, const XYZColour* measured, int count,
                                                        const XYZColour* tone, int toneCount);

// Each grid is three sizes.
VDEVEMU_EXPORT bool VDEVEMU_SetIccProfileLUTBasedTag(int32_t profile, const int* gridA, const int* gridB,
                                                     const int* measuredGrid, const XYZColour* measured, int count,
                                                     const XYZColour* tone, int toneCount);

// Fills white, black, primaries and the three tone tables (n entries each, which they must have room
// for) from measurements on the n-point grid; false, with the feature untouched, for n outside 2..256
// or a missing argument.
VDEVEMU_EXPORT bool VDEVEMU_SetDevFeatureFromMeasuredData(int n, const XYZColour* measured,
                                                          VSUBPIXEL_DEVICE_FEATURE* feature);

} // extern "C"
