// USB and HID device-notification helpers: callbacks on the main run loop when a matching device arrives or goes.
#pragma once

#include "ovframe/OVFrame.h"

#ifdef __cplusplus
extern "C" {
#endif

// Filter values besides real identifiers.
#define ALLDEVICE_ID (-2)
#define UNDEFINED_ID (-1)

// What a callback receives.
typedef struct DNHelperDeviceData {
    unsigned short vendorID;
    unsigned short productID;
    char path[512]; // registry path in the service plane, NUL-terminated
} DNHelperDeviceData;

typedef enum DNHelperDeviceClass { DNHelperDeviceClassHID = 0, DNHelperDeviceClassUSB = 1 } DNHelperDeviceClass;

typedef void (*DNHelperDeviceCallback)(DNHelperDeviceData device, void* context);

OVFRAME_API int DNHelperSupportsDeviceNotification(void);
// One registration (the handle) for exactly that vendor and product; null when refused.
OVFRAME_API void* DNHelperRegisterDeviceNotification(unsigned short vendor, unsigned short product,
                                                     DNHelperDeviceCallback added, DNHelperDeviceCallback removed,
                                                     void* context);
// Every device of the class.
OVFRAME_API void* DNHelperRegisterDeviceNotificationWithClass(DNHelperDeviceClass deviceClass,
                                                              DNHelperDeviceCallback added,
                                                              DNHelperDeviceCallback removed, void* context);
// The eleven registrations of the supported monitors and colour sensors, as one list.
OVFRAME_API void* DNHelperRegisterDeviceNotificationAllDefinedDevices(DNHelperDeviceCallback added,
                                                                      DNHelperDeviceCallback removed, void* context);
// A null or unknown handle is ignored.
OVFRAME_API void DNHelperUnregisterDeviceNotification(void* handle);
OVFRAME_API void DNHelperUnregisterDeviceNotificationAllDefinedDevices(void* list);
// 1 = monitor, 2 = colour sensor, 0 = other, for one of the maker's product identifiers.
OVFRAME_API int DNHelperGetVORADeviceCategory(unsigned short product);
// The maker's USB vendor identifier (a build constant).
OVFRAME_API unsigned short DNHelperGetVORAVendorID(void);

#ifdef __cplusplus
} // extern "C"
#endif
