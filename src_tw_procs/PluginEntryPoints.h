// The six functions the application frame finds the plug-in by.
#pragma once

#include "ovframe/OVFramePlugin.h"

#define TWPROCS_EXPORT __attribute__((visibility("default")))

extern "C" {

// A new command registry for the connection; null when it cannot be built.
TWPROCS_EXPORT void* OVFramePluginCreateProcs(void* mediator);
TWPROCS_EXPORT void OVFramePluginDeleteProcs(void* mediator, void* procs);
// False when the plug-in consumed the command, true to let it go on.
TWPROCS_EXPORT bool OVFramePluginWillProc(void* procs, void* mediator, const char* name, const char** argv,
                                          unsigned long argc);
TWPROCS_EXPORT bool OVFramePluginWillProcBytes(void* procs, void* mediator, const char* name, const unsigned char* data,
                                               unsigned long len);
// No effect; present so the frame finds all six.
TWPROCS_EXPORT void OVFramePluginDidProc(void* procs, void* mediator, const char* name, const char** argv,
                                         unsigned long argc);
TWPROCS_EXPORT void OVFramePluginDidProcBytes(void* procs, void* mediator, const char* name, const unsigned char* data,
                                              unsigned long len);

} // extern "C"
