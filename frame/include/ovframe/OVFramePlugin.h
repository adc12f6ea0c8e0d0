// The entry points a plug-in exports for the frame, as function-pointer types for the loader.
#pragma once

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The exact symbol names the frame looks up; a plug-in is kept when it
// exports at least one of the first three.
#define OVFRAME_PLUGIN_CREATE_PROCS "OVFramePluginCreateProcs"
#define OVFRAME_PLUGIN_DELETE_PROCS "OVFramePluginDeleteProcs"
#define OVFRAME_PLUGIN_WILL_PROC "OVFramePluginWillProc"
#define OVFRAME_PLUGIN_WILL_PROC_BYTES "OVFramePluginWillProcBytes"
#define OVFRAME_PLUGIN_DID_PROC "OVFramePluginDidProc"
#define OVFRAME_PLUGIN_DID_PROC_BYTES "OVFramePluginDidProcBytes"

// The mediator is the connection's vora::FlexMediator; the context is what
// the plug-in's create entry point returned for that connection.

// The plug-in's context for a new connection.
typedef void* (*OVFramePluginCreateProcsFunc)(void* mediator);
// Releases that context when the connection's mediator is deleted.
typedef void (*OVFramePluginDeleteProcsFunc)(void* mediator, void* context);
// Offered every command before the framework's handler: true lets the command
// go on, false means the plug-in consumed it. argv is null when argc is 0;
// data is null when length is 0 (the bytes after the command name).
typedef bool (*OVFramePluginWillProcFunc)(void* context, void* mediator, const char* name, const char** argv,
                                          unsigned long argc);
typedef bool (*OVFramePluginWillProcBytesFunc)(void* context, void* mediator, const char* name,
                                               const unsigned char* data, unsigned long length);
// Called after the command, with the same arguments.
typedef void (*OVFramePluginDidProcFunc)(void* context, void* mediator, const char* name, const char** argv,
                                         unsigned long argc);
typedef void (*OVFramePluginDidProcBytesFunc)(void* context, void* mediator, const char* name,
                                              const unsigned char* data, unsigned long length);

#ifdef __cplusplus
} // extern "C"
#endif
