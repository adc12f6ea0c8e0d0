// Public C interface of libhuecalc: CIE colorimetry over the shared colour records.
#pragma once

#include <stdint.h>

#include "huecalc/ColourRecords.h"

#if defined(__GNUC__)
#define HUECALC_API __attribute__((visibility("default")))
#else
#define HUECALC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Result codes. Every failure is negative; an output is left untouched when
// its function fails.
#define COLOUR_OK 0
#define COLOUR_ERR_GENERAL ((int32_t)0x80000000)
#define COLOUR_ERR_BAD_ARGUMENT ((int32_t)0x80000001)

// Standard index of the white, gamut and tone-curve look-ups.
enum {
    COLOUR_STD_ADOBE_RGB = 0,
    COLOUR_STD_SRGB = 1,
    COLOUR_STD_EBU = 2,
    COLOUR_STD_REC709 = 3,
    COLOUR_STD_REC1886 = 4,
    COLOUR_STD_REC2020 = 5,
    COLOUR_STD_SMPTE_C = 6,
    COLOUR_STD_DCI = 7,
    COLOUR_STD_D50 = 8, // white only
    COLOUR_STD_D65 = 9, // white only
    COLOUR_STD_PQ = 10, // tone curve only
    COLOUR_STD_HLG = 11 // tone curve only
};

// Inputs travel by value, outputs by pointer. A null output pointer is a bad
// argument. The two reserved fields of `colour` are never read or written.

// ---- CIE 1931 xyY and XYZ (all in place) ----

// x = X / (X + Y + Z), y = Y / (X + Y + Z). Fails (x, y untouched) when
// X + Y + Z is 0, e.g. for a black reading of all zeros.
HUECALC_API int32_t Colour_XYZ2xy(colour* c);
// The same conversion; Y is kept.
HUECALC_API int32_t Colour_XYZ2Yxy_UsingOneStruct(colour* c);
// X = x·Y / y, Z = (1 − x − y)·Y / y, Y kept. Fails (nothing changed) for y = 0.
HUECALC_API int32_t Colour_Yxy2XYZ_UsingOneStruct(colour* c);
// The same formula under its other name.
HUECALC_API int32_t Colour_Yxy2XZ(colour* c);
// Upper-case spelling of Colour_Yxy2XZ, kept for the callers that use it.
HUECALC_API int32_t COLOUR_Yxy2XZ(colour* c);

// ---- CIE 1976 L*a*b* ----

// L*, a*, b* of the sample's X, Y, Z relative to the white's X, Y, Z (CIE 15),
// written into the sample. Fails when the white has a non-positive X, Y or Z.
HUECALC_API int32_t Colour_XYZ2Lab(colour* sample, colour white);
// Upper-case spelling of Colour_XYZ2Lab.
HUECALC_API int32_t COLOUR_XYZ2Lab(colour* sample, colour white);
// X, Y, Z from the colour's L*, a*, b* relative to the white (inverse of the above).
HUECALC_API int32_t Colour_Lab2XYZ(colour* c, colour white);

// ---- Colour differences ----
// Each takes the target (reference) colour, the measured colour and the
// reference white; the two colours are read by X, Y, Z and converted to
// L*a*b* against the white first.

// CIE 1976: ΔE*ab, and the signed differences measured − target ΔL*, ΔC*ab
// and ΔH*ab = 2·sqrt(C1·C2)·sin(Δh/2) (CIE 15).
HUECALC_API int32_t Colour_cieDeltaE(colour target, colour measured, colour white, double* deltaE, double* deltaL,
                                     double* deltaC, double* deltaH);
// CIE 1994 with the weighting factors kL, kC, kH; S_C and S_H use the target's
// chroma (the target is the reference).
HUECALC_API int32_t Colour_cieDeltaE94(colour target, colour measured, colour white, double kL, double kC, double kH,
                                       double* deltaE);
// CIEDE2000 with kL = kC = kH = 1.
HUECALC_API int32_t Colour_cieDeltaE2000(colour target, colour measured, colour white, double* deltaE);

// ---- Correlated colour temperature ----

// Correlated colour temperature of (x, y), rounded to whole kelvin, into
// colourTemperature: the temperature of the nearest point of the Planckian
// locus in CIE 1960 uv, the locus computed from Planck's law and the CIE 1931
// observer. Fails (field untouched) for a chromaticity farther than 0.05 from
// the locus or with a temperature outside 1000 K to 100 000 K.
HUECALC_API int32_t Colour_xy2tmp(colour* c);
// The given record with x, y replaced by the chromaticity of its
// colourTemperature: the CIE daylight locus from 4000 K to 25 000 K, the
// Planckian locus from 1000 K to below 4000 K (so the curve steps at 4000 K,
// where daylight lies about 0.003 above the Planckian locus). Outside 1000 K
// to 25 000 K the returned x and y are 0, which every function here refuses
// as a chromaticity.
HUECALC_API colour Colour_tmp2xy(colour c);

// ---- RGB-to-XYZ matrix of a set of primaries ----
// A matrix handle is owned by the caller and freed with Colour_ReleaseMatrix,
// whichever of the two look-ups made it. Direction 0 gives the normalised
// primary matrix (RGB to XYZ, R = G = B = 1 gives the white with Y = 1);
// direction 1 gives its inverse (XYZ to RGB). Collinear primaries, y = 0 or
// an unknown direction fail and leave *matrix untouched.

// Primaries and white as colours; only their x and y are read.
HUECALC_API int32_t Colour_GetMatrix(void** matrix, int direction, colour red, colour green, colour blue, colour white);
// Primaries and white as chromaticity pairs.
HUECALC_API int32_t COLOUR_Get_hMatrix(void** matrix, int direction, double xR, double yR, double xG, double yG,
                                       double xB, double yB, double xW, double yW);
// One element, row and column 0..2 (row 1 is the Y row).
HUECALC_API int32_t Colour_GetMatrixValue(double* value, void* matrix, int row, int column);
// (X, Y, Z) = matrix · (R, G, B).
HUECALC_API int32_t COLOUR_ConvUsingMatrix(double* X, double* Y, double* Z, void* matrix, double R, double G, double B);
// Frees a handle of either look-up; an unknown or already freed handle fails.
HUECALC_API int32_t Colour_ReleaseMatrix(void* matrix);

// ---- Standard whites, gamuts and tone curves (COLOUR_STD_...) ----

// The standard's white with x, y filled and every other field 0; all zero for
// an index without a white (PQ, HLG, unknown).
HUECALC_API colour Colour_getStandardWhitePointValue(int standard);
// The standard's red, green, blue and white with x, y filled; black and every
// other field 0. All zero for an index without a gamut (D50 and up, unknown).
HUECALC_API PrimaryColours Colour_getStandardRGBWgamutValue(int standard);
// Tone curve as relative output 0..1 per input level, entry i at level
// i / (count − 1):
//   Adobe RGB: gamma 563/256; sRGB: IEC 61966-2-1; EBU, REC709, SMPTE-C:
//   inverse of the BT.709 / SMPTE 170M camera curve; REC2020: the same with
//   the BT.2020 constants; REC1886: gamma 2.4 (BT.1886 with a zero black);
//   DCI: gamma 2.6; PQ: SMPTE ST 2084 relative to 10 000 cd/m2; HLG: BT.2100
//   inverse camera curve followed by the system gamma 1.2, relative to peak.
// Fails (table untouched) for D50, D65 and unknown indexes.
HUECALC_API int32_t Colour_getStandardLutValue(double table[256], int standard);
// The same curve in `count` entries (count at least 2).
HUECALC_API int32_t Colour_getStandardLut(double* table, int count, int standard);
// Tone curve linear in CIE L* between the white and black luminances: entry i
// has L* = L*k + (100 − L*k)·i/255 with L*k the black's L* against the white,
// and holds (Y − blackY) / (whiteY − blackY) for that L*. Needs
// 0 <= blackY < whiteY.
HUECALC_API int32_t Colour_getLSTARLutValue(double table[256], double whiteY, double blackY);
// The same curve in `count` entries (count at least 2).
HUECALC_API int32_t Colour_getLSTARLut(double* table, int count, double whiteY, double blackY);

#ifdef __cplusplus
} // extern "C"
#endif
