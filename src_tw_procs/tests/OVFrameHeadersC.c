/* The frame's headers are usable from C as well. */
#include "ovframe/OVFrame.h"
#include "ovframe/OVFramePlugin.h"

static OVFramePluginWillProcBytesFunc willProcBytes;
static int (*sendBytesAsync)(void*, const char*, const unsigned char*, unsigned) = OVFrameFlexMediatorSendBytesAsync;

int twqzOVFrameHeadersCompileAsC(void) { return willProcBytes == 0 && sendBytesAsync != 0; }
