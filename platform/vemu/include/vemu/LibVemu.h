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

// Kind of patch list. 0 is an n x n x n RGB grid; 4 and 5 are the matrix
// patch lists of the device measurement.
typedef int LIBVEMU_PATCHLISTTYPE;
#define LIBVEMU_PATCHLIST_GRID 0

// Number of patches of the list (grid: three sizes per R, G, B axis, each 2..256).
int32_t LIBVEMU_DevEmu_GetNumPatch(const int* grid, LIBVEMU_PATCHLISTTYPE type, int* count);

// Fills count patches (R, G, B on the 0..255 scale, red slowest, blue fastest):
// level i of an axis of n points is i * 255 / (n - 1) rounded to nearest.
int32_t LIBVEMU_DevEmu_GetPatchList(const int* grid, LIBVEMU_PATCHLISTTYPE type, RGBColour* patches, int count);

// Adds the device-to-PCS (A2B0, gridA) and PCS-to-device (B2A0, gridB) LUT tags to the
// open ProfileKit profile from XYZ measured on the measuredGrid patch list (count
// entries, in that list's order; any luminance unit). The measured white (the last
// patch) becomes the D50 PCS white through the Bradford adaptation. Grids are n x n x n
// with n 2..65 for the tags and 2..256 for the measurement; reserved must be null.
int32_t LIBVEMU_DevEmu_AppendLUTBaseTag(int32_t profile, const int gridA[3], const int gridB[3], const void* reserved,
                                        const int measuredGrid[3], const XYZColour* measured, int count);

// Adds the colorant and tone-curve tags (rXYZ, gXYZ, bXYZ, rTRC, gTRC, bTRC) of the
// device model. matrixType 0 takes them from measurements on a grid patch list:
// the colorants from the grid's primaries, the curves (256 entries) from its
// red, green and blue ramps; the grid already holds the tone response, so tone
// data are not needed there.
int32_t LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(int32_t profile, int matrixType, const int* grid,
                                                      const XYZColour* measured, int count, const XYZColour* tone,
                                                      int toneCount);

#ifdef __cplusplus
} // extern "C"
#endif
