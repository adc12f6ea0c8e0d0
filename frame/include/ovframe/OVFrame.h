// The application frame's exported functions: start and stop, device updates, sending on a connection, screens.
#pragma once

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "huecalc/ColourRecords.h"

// Same type as the monitor-control library's own declaration, so both headers
// may be included together.
typedef uint32_t DxCtrlCommunicationPass;

#ifdef __cplusplus
// What every "mediator" argument below points to.
namespace vora {
class FlexMediator;
}
#endif

#if defined(__GNUC__)
#define OVFRAME_API __attribute__((visibility("default")))
#else
#define OVFRAME_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Unless a line says otherwise, the functions below answer 1 for success and 0
// for failure. A "mediator" is the connection's vora::FlexMediator, passed as
// the opaque pointer the plug-in entry points received; null is refused with 0.
// A screen id is the decimal left and top of the screen's bounds joined by "x"
// ("0x0", "1920x0"); a serial matches a screen whose serial, left-padded with
// "0" to 8 characters when shorter, equals it.

// Loads the plug-ins, detects screens, monitors and colour sensors, then runs
// the server from startPort upwards (on its own thread when threaded).
OVFRAME_API bool OVFrameRun(bool threaded, unsigned short startPort);
// Stops the server, releases every plug-in context, then closes the plug-ins.
OVFRAME_API void OVFrameTerminate(void);
// Removes the server's port file at once, from any thread: for a stop that leaves without waiting
// for the server.
OVFRAME_API void OVFrameRemovePortFile(void);

// Re-detection and events for the subscribed connections. Bit 0 of option:
// find monitors from the monitor-control library's setting file.
OVFRAME_API void OVFrameUpdateMonitor(int option);
OVFRAME_API void OVFrameUpdateMonitorSetUseFile(bool useFile);
OVFRAME_API void OVFrameUpdateMonitorSetCommunicationPath(const DxCtrlCommunicationPass* paths, int count);
OVFRAME_API void OVFrameUpdateColorSensor(void);
OVFRAME_API void OVFrameUpdateScreen(void);

// Session and clock events for the subscribed connections.
OVFRAME_API void OVFrameNotifySessionActivate(void);
OVFRAME_API void OVFrameNotifySessionDeactivate(void);
OVFRAME_API void OVFrameNotifySessionLock(void);
OVFRAME_API void OVFrameNotifySessionUnlock(void);
OVFRAME_API void OVFrameNotifySystemTimeChange(void);

// Strings-form message [name, argv[0..argc-1]], without waiting.
OVFRAME_API int OVFrameFlexMediatorSendAsync(void* mediator, const char* name, const char** argv, unsigned argc);
// Synchronous strings-form request: at most answerSize - 1 bytes of the
// answer's first string go into answer, terminated; answerSize >= 1.
OVFRAME_API int OVFrameFlexMediatorSend(void* mediator, const char* name, const char** argv, unsigned argc,
                                        char* answer, unsigned answerSize);
// Bytes-form message: the Flex string name, then bytes; without waiting.
OVFRAME_API int OVFrameFlexMediatorSendBytesAsync(void* mediator, const char* name, const unsigned char* bytes,
                                                  unsigned length);
// The same message as a synchronous request; 1 once the answer has arrived.
OVFRAME_API int OVFrameFlexMediatorSendBytes(void* mediator, const char* name, const unsigned char* bytes,
                                             unsigned length);

// The open measurement-device handle of the sensor whose decimal handle text
// is given; null for an unknown sensor.
OVFRAME_API void* OVFrameColorSensorGetHandle(const char* sensorHandle);

// Screen device name / first colour-management device id into out; 0 for an
// unknown screen or a text longer than 255 characters.
OVFRAME_API int OVFrameScreenGetDeviceName(const char* screenId, char out[256]);
OVFRAME_API int OVFrameScreenGetDeviceID(const char* screenId, char out[256]);
// The screen's video-card gamma tables, 256 entries each.
OVFRAME_API int OVFrameScreenSetVideoCardGamma(const char* screenId, const double red[256], const double green[256],
                                               const double blue[256]);
OVFRAME_API int OVFrameScreenGetVideoCardGamma(const char* screenId, double red[256], double green[256],
                                               double blue[256]);
// Path of the screen's profile by size query: a null buffer stores the size
// needed (terminator included) in length.
OVFRAME_API int OVFrameScreenGetProfile(const char* screenId, char* buffer, unsigned* length);
OVFRAME_API int OVFrameScreenGetProfileWithSerial(const char* serial, char* buffer, unsigned* length);
OVFRAME_API int OVFrameScreenSetProfile(const char* screenId, const char* profilePath);
// Applies the profile to every device id of the screen; 1 when all succeed.
OVFRAME_API int OVFrameScreenSetProfileAll(const char* screenId, const char* profilePath);
// For the first screen whose bounds start at (x, y).
OVFRAME_API int OVFrameScreenSetProfileAllWithPosition(int x, int y, const char* profilePath);
// For every matching screen, 1 s apart; the result of the last one.
OVFRAME_API int OVFrameScreenSetProfileAllWithSerial(const char* serial, const char* profilePath);
// Deletes the profile file.
OVFRAME_API int OVFrameScreenRemoveProfile(const char* screenId, const char* profilePath);
// x, y, width, height of every matching screen into rects (when given), in
// screen-list order; the number of matches into count (when given). With
// rects, *count must hold on entry how many rects there is room for: no more
// are written (a null count with rects is refused), and the number returned
// may exceed that room.
OVFRAME_API int OVFrameScreenGetScreenBoundsWithSerial(const char* serial, int rects[][4], int* count);
// Width and height may each be null.
OVFRAME_API int OVFrameScreenGetRenderingSize(const char* screenId, int* width, int* height);
OVFRAME_API int OVFrameScreenGetRenderingSizeFromName(const char* serial, const char* product, int* width, int* height);
// The first detailed timing of the screen's EDID.
OVFRAME_API int OVFrameScreenGetNativeResolution(const char* screenId, int* width, int* height);
OVFRAME_API int OVFrameScreenGetNativeResolutionFromName(const char* serial, const char* product, int* width,
                                                         int* height);
// 1 when the screen belongs to a mirror set.
OVFRAME_API int OVFrameScreenIsMirroringSet(const char* screenId);
// The EDID gamut of the screen found by serial and product.
OVFRAME_API int OVFrameScreenGetGamutFromSerialProduct(const char* serial, const char* product, PrimaryColours* out);

#ifdef __cplusplus
} // extern "C"

// The frame's own recursive lock, offered to callers (C++ linkage).
OVFRAME_API void OVFrameSystemProcLock();
OVFRAME_API void OVFrameSystemProcUnlock();
OVFRAME_API bool OVFrameSystemProcTryLock();
#endif
