// The plug-in's exported profile-emulation functions: table size, the table computed in one call, and loading it.
#pragma once

#include <cstdint>

#include "dxc/DxCtrl.h"

#define PROFEMU_EXPORT __attribute__((visibility("default")))

extern "C" {

// N^3 for the monitor's grid count N (0 without a 3D LUT).
PROFEMU_EXPORT int32_t ProfEmu_GetDataCount(const char* serial, const char* product);
// The creation of ProfEmu3DDataCreator into out (ProfEmu_GetDataCount entries), without progress or cancel.
PROFEMU_EXPORT bool ProfEmu_CreateEmulationData(const char* serial, const char* product, const char* source,
                                                const char* destination, int32_t intent, int32_t flags,
                                                DXC_3DLUT_VALUE_DIRECT* out);
// Sets the 1D LUTs and the middle colour matrix to identity and writes the table; false at the first failure.
// A table that is not N^3 entries for the monitor is refused before anything is written.
PROFEMU_EXPORT bool ProfEmu_ApplyEmulationData(const char* serial, const char* product,
                                               const DXC_3DLUT_VALUE_DIRECT* entries, unsigned count);
}
