// Colour management for the rest of the system: profiles, modules, transforms, gamma tables, display profiles.
#pragma once

#include <cstdint>
#include <string>

#include "huecalc/ColourRecords.h"
#include "vora/ErrorCode.h"

namespace vora {

// One profile path, NUL-terminated.
struct CMMProfilePath {
    char path[512];
};

// One colour-management module: its signature and a NUL-terminated name of at most 32 characters.
struct CMMCMMInfo {
    std::uint32_t signature;
    char name[36];
};

// Handed to the colour-management system unchanged.
typedef std::uint32_t CMMRenderingIntent;

// Displays are named by their device id: the display identifier in decimal text.
// Results: 0 for success, vora::kErrorGeneral for every failure.

unsigned CMMGetProfileCount();
// Paths of the profiles in the profile folders, at most `max`; the number filled.
unsigned CMMGetProfilePaths(CMMProfilePath* out, unsigned max);
unsigned CMMGetCMMCount();
ErrorCode CMMGetCMMs(CMMCMMInfo* out, unsigned max);
std::string GetCMMName(unsigned signature);

// A transform through `count` profiles in order, or null; free it with CMMDeleteTransform.
void* CMMCreateTransform(unsigned signature, const char** paths, const CMMRenderingIntent* intents, int count);
// Source, proof, destination with the intents (intent, proofIntent, intent).
void* CMMCreateProofingTransform(unsigned signature, const char* source, const char* destination, const char* proof,
                                 CMMRenderingIntent intent, CMMRenderingIntent proofIntent);
// Converts red, green and blue of `count` colours; other fields of the outputs are left alone.
ErrorCode CMMTransformColors(void* transform, const colour* in, colour* out, unsigned long count);
void CMMDeleteTransform(void* transform);

// Three curves of 256 values (0..1) into the display's gamma table, and back out resampled to 256.
ErrorCode CMMSetVideoCardGamma(const std::string& deviceId, const double* red, const double* green, const double* blue);
ErrorCode CMMGetVideoCardGamma(const std::string& deviceId, double* red, double* green, double* blue);

ErrorCode CMMApplyProfile(const std::string& deviceId, const char* profilePath);
// A null buffer asks for the size (length + 1); a buffer that is too small is a failure.
ErrorCode CMMGetCurrentAppliedProfilePath(const std::string& deviceId, char* buffer, unsigned long* size);
ErrorCode CMMApplyProfileWithDeprecated(const std::string& deviceId, const char* profilePath);
// With a buffer, copies at most *size - 1 bytes and a NUL; without one, stores length + 1 in *size.
ErrorCode CMMGetCurrentAppliedProfilePathWithDeprecated(const std::string& deviceId, char* buffer, unsigned long* size);
// Deletes a profile file inside the profile folders; nothing else.
ErrorCode CMMRemoveProfile(const std::string& deviceId, const char* profilePath);

ErrorCode CMMGetDCCState(signed char* state);
ErrorCode CMMSetDCCState(signed char state);

// Gives a secondary display a copy of the main display's profile with a linear 'vcgt' tag while
// colour patches are shown, and puts its own profile back.
ErrorCode CMMInitProfileForColorPatch(const std::string& deviceId);
void CMMRestoreProfile();

// The locale's decimal and grouping separators, UTF-8, at most 9 bytes each.
bool GetNumberSeparators(char decimal[10], char grouping[10]);

} // namespace vora
