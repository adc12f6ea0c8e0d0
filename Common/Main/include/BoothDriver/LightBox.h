// Light-box driver library: lists the light boxes found, selects one into remote operation and sets its light.
#pragma once

#include <stdint.h>

#define LIGHTBOX_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Product types of a table entry.
enum {
    kLightBoxProductNone = 0,
    kLightBoxProductJUST = 1, // a box reached through the communication library
};

// One table entry (28 bytes).
typedef struct {
    int32_t productType;
    char serialNumber[20];
    int32_t index; // the box's device index in the communication library
} LightBoxInfo;

enum { kLightBoxMaxDevices = 128 };

LIGHTBOX_API extern LightBoxInfo g_LightBoxInfos[kLightBoxMaxDevices];
LIGHTBOX_API extern int32_t g_totalNumDev;
// The selected table index, -1 for none.
LIGHTBOX_API extern int32_t g_selectDevIndex;

// Results: 0 success, 1 failure, 2 index out of range or no matching box.
LIGHTBOX_API int32_t LightBoxGetVersion(void);
LIGHTBOX_API void LightBoxInitializeDeviceInfos(void);
LIGHTBOX_API int32_t LightBoxGetNumDevice(int32_t* count);
LIGHTBOX_API int32_t LightBoxGetDeviceInfos(void);
// The scan itself, adding to the table from its count.
LIGHTBOX_API int32_t JUSTBoothLink2GetDeviceInfos(void);
LIGHTBOX_API int32_t LightBoxSetDevice(int32_t tableIndex);
LIGHTBOX_API int32_t LightBoxSetDeviceByProduct(int32_t productType, int32_t index);
LIGHTBOX_API int32_t LightBoxReleaseDevice(void);
LIGHTBOX_API int32_t LightBoxGetProductName(void);
LIGHTBOX_API const char* LightBoxGetSerialNumber(void);
LIGHTBOX_API int32_t LightBoxGetDeviceIndex(void);
// Brightness 1 as a fraction 0.0 to 1.0; every write sets the second channel to 1 %.
LIGHTBOX_API int32_t LightBoxGetBrightness(double* fraction);
LIGHTBOX_API int32_t LightBoxSetBrightness(double fraction);
LIGHTBOX_API int32_t LightBoxUpBrightness(int32_t points);
LIGHTBOX_API int32_t LightBoxDownBrightness(int32_t points);

#ifdef __cplusplus
}

// The selected entry's index, -1 when none (a C++ symbol, unlike the others).
LIGHTBOX_API int32_t LightBoxGetDeviceIndexInEachProcuct(void);
#endif
