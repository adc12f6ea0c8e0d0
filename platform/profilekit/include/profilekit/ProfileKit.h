// ICC profile library: builds, reads and writes ICC display profiles through integer handles.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Result of every call. 5 and 6 are left free: callers throw those values as
// their own (unusable input, colour mode not found).
typedef enum IccProfError {
    IccProfErrNone = 0,
    IccProfErrOpen = 1,            // the file cannot be read or is not an ICC profile
    IccProfErrInvalidHandle = 2,   // 0, never issued, or already closed
    IccProfErrBadArgument = 3,     // null pointer, value out of range, text not UTF-8
    IccProfErrTagNotFound = 4,     // the profile has no such tag
    IccProfErrWrongTagType = 7,    // the tag exists but holds another kind of data
    IccProfErrFolderNotFound = 8,  // the folder of a save path does not exist
    IccProfErrWrite = 9,           // the file could not be written; the target is unchanged
    IccProfErrEngine = 10,         // the colour engine refused the data
    IccProfErrIndexOutOfRange = 11 // no entry with that index
} IccProfError;

// Capacity, in bytes with the terminating NUL, of every text buffer a getter
// fills; longer texts are cut at a character boundary.
#define ICCPROF_TEXT_CAPACITY 512

// Profiles: 0 is never a valid handle.
IccProfError IccProfCreate(int32_t* handle);
IccProfError IccProfOpen(const char* path, int32_t* handle);
IccProfError IccProfSave(int32_t handle, const char* path);
IccProfError IccProfClose(int32_t handle);

// The 32-bit signature of a four-character text ("mntr"); 0 for null or any other length.
uint32_t IccProfStrToSig(const char* text);

// Header.
IccProfError IccProfSetCMMType(int32_t handle, uint32_t signature);
IccProfError IccProfSetPlatform(int32_t handle, uint32_t signature);
IccProfError IccProfSetProfClass(int32_t handle, uint32_t signature);
IccProfError IccProfSetColorSpace(int32_t handle, uint32_t signature);
IccProfError IccProfSetPCS(int32_t handle, uint32_t signature);
IccProfError IccProfSetManufacturer(int32_t handle, uint32_t signature);
IccProfError IccProfSetCreator(int32_t handle, uint32_t signature);
IccProfError IccProfSetModel(int32_t handle, uint32_t model);
IccProfError IccProfSetVersion(int32_t handle, double version); // 2.0 <= version < 5.0
IccProfError IccProfGetVersion(int32_t handle, double* version);
IccProfError IccProfSetCurrentDateTime(int32_t handle); // now, UTC
// iccFlags: the ICC-defined low 16 bits (bit 0 embedded, bit 1 not independent);
// vendorFlags: the high 16 bits.
IccProfError IccProfSetFlags(int32_t handle, uint32_t iccFlags, uint32_t vendorFlags);
// Device attributes bits 0..3; any non-zero argument sets its bit.
IccProfError IccProfSetAttributes(int32_t handle, uint32_t transparency, uint32_t matte, uint32_t negative,
                                  uint32_t blackAndWhite);
IccProfError IccProfSetRenderingIntent(int32_t handle, uint32_t intent); // 0..3
IccProfError IccProfGetProfClass(int32_t handle, uint32_t* signature);
IccProfError IccProfGetColorSpace(int32_t handle, uint32_t* signature);

// Texts (UTF-8). Language and country: two ASCII letters, the first in the high byte
// (en 0x656E, US 0x5553, ja 0x6A61, JP 0x4A50).
IccProfError IccProfV2SetDESCtag(int32_t handle, const char* text);
IccProfError IccProfV2SetCPRTtag(int32_t handle, const char* text);
IccProfError IccProfV4SetDESCtag(int32_t handle, uint16_t language, uint16_t country, const char* text);
IccProfError IccProfV4SetCPRTtag(int32_t handle, uint16_t language, uint16_t country, const char* text);
IccProfError IccProfSetDSCMtag(int32_t handle, uint16_t language, uint16_t country, const char* text);
IccProfError IccProfDeleteTag(int32_t handle, uint32_t signature);
IccProfError IccProfGetNumDSCMtag(int32_t handle, int32_t* count);
IccProfError IccProfGetDSCMtagByIndex(int32_t handle, int32_t index, uint16_t* language, uint16_t* country,
                                      char* buffer /* ICCPROF_TEXT_CAPACITY */);
IccProfError IccProfV4GetNumDESCtag(int32_t handle, int32_t* count);
IccProfError IccProfV4GetDESCtagByIndex(int32_t handle, int32_t index, uint16_t* language, uint16_t* country,
                                        char* buffer /* ICCPROF_TEXT_CAPACITY */);
IccProfError IccProfV2GetDESCtag(int32_t handle, char* buffer /* ICCPROF_TEXT_CAPACITY */);

// White point, luminance, adaptation.
IccProfError IccProfSetWTPTtag(int32_t handle, double X, double Y, double Z);
IccProfError IccProfGetWTPTtag(int32_t handle, double* X, double* Y, double* Z);
IccProfError IccProfSetLUMItag(int32_t handle, double X, double Y, double Z);
IccProfError IccProfGetLUMItag(int32_t handle, double* X, double* Y, double* Z); // null outputs skipped
IccProfError IccProfSetCHADtag(int32_t handle, const double matrix[9]);          // row by row
IccProfError IccProfGetCHADtag(int32_t handle, double matrix[9]);
// Bradford adaptation from a source white (any luminance; only its chromaticity
// counts) to the D50 PCS white 0.9642, 1.0, 0.8249.
IccProfError IccProfGetChromaticAdaptationTransformsByBradford(double X, double Y, double Z, double matrix[9]);
// A measured colour relative to the measured white, adapted to D50: the black
// (zeros for none) is taken from colour and white first, then the result is
// scaled so that the white would land on the D50 PCS white.
IccProfError IccProfMeasuredXYZToAdaptedXYZByBradford(double X, double Y, double Z, double blackX, double blackY,
                                                      double blackZ, double whiteX, double whiteY, double whiteZ,
                                                      double* adaptedX, double* adaptedY, double* adaptedZ);

// Colorants.
IccProfError IccProfSetRedXYZtag(int32_t handle, double X, double Y, double Z);
IccProfError IccProfSetGreenXYZtag(int32_t handle, double X, double Y, double Z);
IccProfError IccProfSetBlueXYZtag(int32_t handle, double X, double Y, double Z);
IccProfError IccProfGetRedXYZtag(int32_t handle, double* X, double* Y, double* Z);
IccProfError IccProfGetGreenXYZtag(int32_t handle, double* X, double* Y, double* Z);
IccProfError IccProfGetBlueXYZtag(int32_t handle, double* X, double* Y, double* Z);

// Tone curves. A gamma is stored as a one-entry 'curv' (8.8 fixed point), a table
// as a 'curv' of count 16-bit entries (2..65536 values 0..1), a parametric curve as
// 'para' of ICC function type 0..4 whose parameters g, a, b, c, d, e, f are read
// from params (1, 3, 4, 5 or 7 of them by type).
IccProfError IccProfSetRedTRCtagGamma(int32_t handle, double gamma);
IccProfError IccProfSetGreenTRCtagGamma(int32_t handle, double gamma);
IccProfError IccProfSetBlueTRCtagGamma(int32_t handle, double gamma);
IccProfError IccProfSetRedTRCtagEntries(int32_t handle, int32_t count, const double* entries);
IccProfError IccProfSetGreenTRCtagEntries(int32_t handle, int32_t count, const double* entries);
IccProfError IccProfSetBlueTRCtagEntries(int32_t handle, int32_t count, const double* entries);
IccProfError IccProfSetRedTRCtagParam(int32_t handle, int32_t functionType, const double* params);
IccProfError IccProfSetGreenTRCtagParam(int32_t handle, int32_t functionType, const double* params);
IccProfError IccProfSetBlueTRCtagParam(int32_t handle, int32_t functionType, const double* params);
// count: 1 for a gamma, the entry count of a table, the parameter count of a 'para';
// typeSignature: 'curv' or 'para'.
IccProfError IccProfGetRedTRCtagInfo(int32_t handle, int32_t* count, uint32_t* typeSignature);
IccProfError IccProfGetGreenTRCtagInfo(int32_t handle, int32_t* count, uint32_t* typeSignature);
IccProfError IccProfGetBlueTRCtagInfo(int32_t handle, int32_t* count, uint32_t* typeSignature);
IccProfError IccProfGetRedTRCtagGamma(int32_t handle, double* gamma); // fails unless one gamma
IccProfError IccProfGetGreenTRCtagGamma(int32_t handle, double* gamma);
IccProfError IccProfGetBlueTRCtagGamma(int32_t handle, double* gamma);
// entries must hold the count the info call reported; values 0..1.
IccProfError IccProfGetRedTRCtagEntries(int32_t handle, double* entries);
IccProfError IccProfGetGreenTRCtagEntries(int32_t handle, double* entries);
IccProfError IccProfGetBlueTRCtagEntries(int32_t handle, double* entries);
// params receives 7 doubles, unused ones 0.
IccProfError IccProfGetRedTRCtagParams(int32_t handle, uint16_t* functionType, double params[7]);
IccProfError IccProfGetGreenTRCtagParams(int32_t handle, uint16_t* functionType, double params[7]);
IccProfError IccProfGetBlueTRCtagParams(int32_t handle, uint16_t* functionType, double params[7]);

// A linear video-card gamma tag (256 entries per channel).
IccProfError IccProfSetVCGTTagLiner(int32_t handle);

#ifdef __cplusplus
} // extern "C"
#endif
