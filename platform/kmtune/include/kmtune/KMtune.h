// Correction calculator of the built-in sensor: the user-proof calibration and the 9-point grey correction.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Every record is packed doubles (IEEE 64-bit, little-endian); an XYZ is three doubles X, Y, Z.

// Reference readings and the built-in sensor's raw counts of the same five patches.
typedef struct KMTUNE_MEASDATA_USERPROOF {
    double refRed[3];
    double refGreen[3];
    double refBlue[3];
    double refBlack[3];
    double refWhite[3];
    double countRed[3];
    double countGreen[3];
    double countBlue[3];
    double countBlack[3];
    double countWhite[3];
} KMTUNE_MEASDATA_USERPROOF;

// The user-proof calibration: the first nine doubles are the counts-to-XYZ matrix (row-major),
// then the fit's relative residual; the rest is zero.
typedef struct KMTUNE_CALDATA_USERPROOF {
    double matrix[9];
    double residual;
    double reserved[14];
} KMTUNE_CALDATA_USERPROOF;

typedef struct KMTUNE_MEASDATA_CORRECT_RGBK {
    double red[3];
    double green[3];
    double blue[3];
    double black[3];
} KMTUNE_MEASDATA_CORRECT_RGBK;

// Nine grey levels, brightest first: the reference XYZ, then the built-in sensor's R, G, B emissions.
typedef struct KMTUNE_MEASDATA_CORRECT_GRAY {
    double grey[9][3];
    double emission[9][3];
} KMTUNE_MEASDATA_CORRECT_GRAY;

// Per grey level: the reference's X, Y, Z above black relative to the brightest level, then the
// gains that bring each emission channel's relative response onto them.
typedef struct KMTUNE_CALDATA_CORRECT {
    double level[9][6];
} KMTUNE_CALDATA_CORRECT;

// Results: 0 success; anything else is a failure.
#define KMTUNE_OK 0
#define KMTUNE_ERR_FAILURE ((int32_t)0x80000000)      // the data admit no solution (singular, not finite)
#define KMTUNE_ERR_BAD_ARGUMENT ((int32_t)0x80000001) // a missing record

// Fits the counts-to-XYZ matrix by least squares over the five patches. `factory` (192 bytes, the
// sensor's factory calibration) is required but not used by this calculation.
int32_t KMTUNECalculateUserProof(const KMTUNE_MEASDATA_USERPROOF* measurements, const uint8_t factory[192],
                                 KMTUNE_CALDATA_USERPROOF* out);
int32_t KMTUNECalculateCorrect(const KMTUNE_MEASDATA_CORRECT_RGBK* primaries, const KMTUNE_MEASDATA_CORRECT_GRAY* grey,
                               KMTUNE_CALDATA_CORRECT* out);

#ifdef __cplusplus
}

#include <cstddef>
static_assert(sizeof(KMTUNE_MEASDATA_USERPROOF) == 240, "user-proof measurements are 240 bytes");
static_assert(offsetof(KMTUNE_MEASDATA_USERPROOF, refGreen) == 24 && offsetof(KMTUNE_MEASDATA_USERPROOF, refBlue) == 48,
              "layout");
static_assert(offsetof(KMTUNE_MEASDATA_USERPROOF, refBlack) == 72 &&
                  offsetof(KMTUNE_MEASDATA_USERPROOF, refWhite) == 96,
              "layout");
static_assert(offsetof(KMTUNE_MEASDATA_USERPROOF, countRed) == 120 &&
                  offsetof(KMTUNE_MEASDATA_USERPROOF, countGreen) == 144,
              "layout");
static_assert(offsetof(KMTUNE_MEASDATA_USERPROOF, countBlue) == 168 &&
                  offsetof(KMTUNE_MEASDATA_USERPROOF, countBlack) == 192 &&
                  offsetof(KMTUNE_MEASDATA_USERPROOF, countWhite) == 216,
              "layout");
static_assert(sizeof(KMTUNE_CALDATA_USERPROOF) == 192, "user-proof calibration is 192 bytes");
static_assert(sizeof(KMTUNE_MEASDATA_CORRECT_RGBK) == 96, "RGBK measurements are 96 bytes");
static_assert(offsetof(KMTUNE_MEASDATA_CORRECT_RGBK, green) == 24 &&
                  offsetof(KMTUNE_MEASDATA_CORRECT_RGBK, blue) == 48 &&
                  offsetof(KMTUNE_MEASDATA_CORRECT_RGBK, black) == 72,
              "layout");
static_assert(sizeof(KMTUNE_MEASDATA_CORRECT_GRAY) == 432, "grey measurements are 432 bytes");
static_assert(offsetof(KMTUNE_MEASDATA_CORRECT_GRAY, emission) == 216, "layout");
static_assert(sizeof(KMTUNE_CALDATA_CORRECT) == 432, "9-point correction is 432 bytes");
#endif
