/* The frame's headers compile as C. */
#include "ovframe/DNHelper.h"
#include "ovframe/OVFrame.h"
#include "ovframe/OVFramePlugin.h"

/* Uses a struct, a callback type and both id constants; the sum itself means nothing. */
int frameHeadersCompileAsC(void)
{
    DNHelperDeviceData device = {0, 0, {0}};
    DNHelperDeviceCallback callback = 0;
    return (int)sizeof device.path + (callback == 0) + ALLDEVICE_ID + UNDEFINED_ID;
}
