// Emulation-data library: device patch grids and the device-model tags it adds to open ICC profiles.
#pragma once

#include <stdint.h>

#include "huecalc/ColourRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

// Results: 0 success, else one of the shared codes.
#define LIBVEMU_OK 0
#define LIBVEMU_ERR_FAILED ((int32_t)0x80000000)       // the profile could not take the tags
#define LIBVEMU_ERR_BAD_ARGUMENT ((int32_t)0x80000001) // bad handle, grid, count or measurement
#define LIBVEMU_ERR_TOO_SMALL ((int32_t)0x80000003)    // the caller's buffer holds too few patches

// Kind of patch list. 0 is an n x n x n RGB grid; 4 and 5 are the matrix patch lists of a device
// whose primaries add up: black, red, green, blue and white at full level, then the inner levels of
// a 9-level ramp (0, 32, 64, ..., 255), of grey for 4 (one tone curve shared by the channels, 12
// patches) and of red, green and blue in turn for 5 (a curve per channel, 26 patches).
typedef int LIBVEMU_PATCHLISTTYPE;
#define LIBVEMU_PATCHLIST_GRID 0
#define LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE 4
#define LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE 5

// Classes of LIBVEMU_DevEmu_CheckToneCurveType, per channel.
#define LIBVEMU_TONE_POWER_LAW 0       // within 2 % of one gamma
#define LIBVEMU_TONE_OTHER_CURVE 1     // rising, but no single gamma
#define LIBVEMU_TONE_CRUSHED_SHADOWS 2 // rising, with dark levels that stay at black
#define LIBVEMU_TONE_UNUSABLE 3        // falls somewhere, or the full level is no brighter than black
// Classes of LIBVEMU_DevEmu_CheckHighlightType, per channel.
#define LIBVEMU_HIGHLIGHT_RISING 0     // rises up to the full level
#define LIBVEMU_HIGHLIGHT_CLIPPED 1    // reaches the full output below level 250
#define LIBVEMU_HIGHLIGHT_ROLLED_OFF 2 // rises at the top at less than half the slope of its gamma
#define LIBVEMU_HIGHLIGHT_REVERSED 3   // a lower level is brighter than the full one

// Number of patches of the list (grid: three sizes per R, G, B axis, each 2..256; the matrix
// lists take no grid, a given one is not read).
int32_t LIBVEMU_DevEmu_GetNumPatch(const int* grid, LIBVEMU_PATCHLISTTYPE type, int* count);

// Fills count patches (R, G, B on the 0..255 scale; grids red slowest, blue fastest):
// level i of an axis of n points is i * 255 / (n - 1) rounded to nearest.
int32_t LIBVEMU_DevEmu_GetPatchList(const int* grid, LIBVEMU_PATCHLISTTYPE type, RGBColour* patches, int count);

// The ahead list, measured first to choose the main list (16 patches): white, black, red, green,
// blue, cyan, magenta, yellow at full level, then red, green, blue and grey at 128 and at 64.
int32_t LIBVEMU_DevEmu_GetNumAheadMeasurePatch(int* count);
int32_t LIBVEMU_DevEmu_GetAheadMeasurePatchList(RGBColour* patches, int count);

// The tone list (128 patches): ramps of 32 levels (i * 255 / 31 rounded) of red, green, blue and
// grey, in that order. Wherever tone data are taken they are measurements on this list.
int32_t LIBVEMU_DevEmu_GetNumToneMeasurePatch(int* count);
int32_t LIBVEMU_DevEmu_GetToneMeasurePatchList(RGBColour* patches, int count);

// The main list for a device from its measured ahead list (aheadCount its length): the grid (0)
// when its primaries do not add up to its secondaries and white within 3 % of the white's
// luminance, else 4 when red, green and blue follow the grey's tone curve within 2 %, else 5.
int32_t LIBVEMU_DevEmu_GetPatchListType(const XYZColour* measured, int aheadCount, LIBVEMU_PATCHLISTTYPE* type);

// The shape of the red, green and blue ramps of measured tone data (LIBVEMU_TONE_...).
int32_t LIBVEMU_DevEmu_CheckToneCurveType(const XYZColour* tone, int count, int* red, int* green, int* blue);

// The top of the red, green and blue ramps (LIBVEMU_HIGHLIGHT_...), each followed by the lowest
// level that reaches the full output (255 unless clipped); those level outputs may be null.
int32_t LIBVEMU_DevEmu_CheckHighlightType(const XYZColour* tone, int count, int* red, int* redFullLevel, int* green,
                                          int* greenFullLevel, int* blue, int* blueFullLevel);

// The device's XYZ at the nodes of the grid (n x n x n, n 2..256, red slowest) from measurements on
// a patch list of that type, in the measurements' units: a grid list of m^3 patches is interpolated
// between its nodes (so for m = n the entries are the measurements), a matrix list goes through its
// matrix model; the tone list may follow either. result must hold n^3 entries; written receives
// their number. reserved is not used.
int32_t LIBVEMU_DevEmu_Estimate3DLUT(const int grid[3], LIBVEMU_PATCHLISTTYPE type, const XYZColour* measured,
                                     int count, int* reserved, XYZColour* result, int* written);

// Adds the device-to-PCS (A2B0, gridA) and PCS-to-device (B2A0, gridB) LUT tags to the
// open ProfileKit profile from XYZ measured on the measuredGrid patch list (count
// entries, in that list's order; any luminance unit). The measured white (the last
// patch) becomes the D50 PCS white through the Bradford adaptation. Grids are n x n x n
// with n 2..65 for the tags and 2..256 for the measurement; reserved must be null.
int32_t LIBVEMU_DevEmu_AppendLUTBaseTag(int32_t profile, const int gridA[3], const int gridB[3], const void* reserved,
                                        const int measuredGrid[3], const XYZColour* measured, int count);

// The same with tone data (toneCount the tone list's length): inside each cell of the measured grid
// the channels mix by their light output, which the tone ramps give between the grid's levels.
int32_t LIBVEMU_DevEmu_AppendLUTBaseTagUseToneData(int32_t profile, const int gridA[3], const int gridB[3],
                                                   const void* reserved, const int measuredGrid[3],
                                                   const XYZColour* measured, int count, const XYZColour* tone,
                                                   int toneCount);

// Adds the colorant and tone-curve tags (rXYZ, gXYZ, bXYZ, rTRC, gTRC, bTRC) of the
// device model. matrixType 0 takes them from measurements on a grid patch list:
// the colorants from the grid's primaries, the curves (256 entries) from its
// red, green and blue ramps. Types 4 and 5 take them from measurements on that
// matrix list (grid not read; the tone list may follow the list). The curves come
// from the tone data's ramps when there are any (tone null or toneCount 0: none),
// grey's for all three channels with type 4.
int32_t LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(int32_t profile, int matrixType, const int* grid,
                                                      const XYZColour* measured, int count, const XYZColour* tone,
                                                      int toneCount);

#ifdef __cplusplus
} // extern "C"
#endif
