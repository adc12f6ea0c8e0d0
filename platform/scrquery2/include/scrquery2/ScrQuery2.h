// Display-enumeration library: the screens of the machine with their bounds, depth and EDID names.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SQ_API __attribute__((visibility("default")))
#else
#define SQ_API
#endif

// A screen's bounds in the global display space, pixels.
typedef struct SqRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} SqRect;

// Both handles stay valid until SqReleaseScreens or the next SqFindScreens.
typedef void* SqScreenRef;
typedef void* SqEdidRef;

SQ_API unsigned char SqSupportsScreen(void);
// Builds the list the calls below read; the number of screens in it.
SQ_API unsigned SqFindScreens(void);
// Null past the end of the list.
SQ_API SqScreenRef SqGetScreenAtIndex(unsigned index);
SQ_API SqRect SqGetScreenBounds(SqScreenRef screen);
SQ_API unsigned SqGetScreenColorDepth(SqScreenRef screen);
// Null for a screen that reports no EDID.
SQ_API SqEdidRef SqGetScreenEdid(SqScreenRef screen);
// The display descriptor's product name; "" when the EDID has none.
SQ_API const char* SqGetEdidProductName(SqEdidRef edid);
// The three-letter manufacturer code of bytes 8 and 9.
SQ_API const char* SqGetEdidManufacturer(SqEdidRef edid);
SQ_API void SqReleaseScreens(void);

#ifdef __cplusplus
}
#endif
