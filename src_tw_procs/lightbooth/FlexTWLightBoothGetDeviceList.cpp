/*
 * Ignores its arguments and answers with a fresh device list. The scan runs on the calling thread,
 * so the answer takes longer with each box.
 */
#include "lightbooth/FlexTWLightBoothGetDeviceList.h"

#include "lightbooth/LightBoothDeviceList.h"
#include "ovframe/OVFrame.h"

bool FlexTWLightBoothGetDeviceList::operator()(void* mediator, const unsigned char*, unsigned long)
{
    vora::FlexByteArray out;
    LightBoothDeviceList::write(out);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWLightBoothGetDeviceList", out.data(),
                                      static_cast<unsigned>(out.size()));
    return false;
}
