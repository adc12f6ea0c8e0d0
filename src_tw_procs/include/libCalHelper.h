// Exported C functions of the procs plug-in for the dark-gray subduing of the gray balance.
#pragma once

#include <stdint.h>

#include "huecalc/ColourRecords.h"

#if defined(__GNUC__)
#define LIBCALHELPER_EXPORT __attribute__((visibility("default")))
#else
#define LIBCALHELPER_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// 0x1000000.
LIBCALHELPER_EXPORT int32_t LIBCALHELPER_LibCalHelperVersion(void);
// Stores the subduing parameter (initially 0.03); returns 0.
LIBCALHELPER_EXPORT int32_t LIBCALHELPER_SetSubdueGrayColorParam(double param);
// Writes the subduing parameter; returns 0, or vora::kErrorInvalidArgument for a null pointer.
LIBCALHELPER_EXPORT int32_t LIBCALHELPER_GetSubdueGrayColorParam(double* param);
// Lowest tone of trc (1024 entries when lutKind is 1, else 256) whose
// luminance reaches the subduing threshold, 12 when none does. Returns 0, or
// vora::kErrorInvalidArgument for a null pointer.
LIBCALHELPER_EXPORT int32_t LIBCALHELPER_GetSubdueGrayColorLowestCalTone(colour white, colour black, int lutKind,
                                                                         const double* trc, int* tone);

#ifdef __cplusplus
} // extern "C"
#endif
