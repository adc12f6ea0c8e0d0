/*
 * Creates a job and answers its handle, followed by the device list.
 */
#include "lightbooth/FlexTWLightBoothSetup.h"

#include <memory>

#include "ConnectionJobs.h"
#include "lightbooth/LightBoothAdjustmentProc.h"
#include "lightbooth/LightBoothDeviceList.h"
#include "ovframe/OVFrame.h"

bool FlexTWLightBoothSetup::operator()(void* mediator, const unsigned char*, unsigned long)
{
    vora::FlexByteArray out;
    // Comes before the scan: the job's constructor unloads the USB serial driver, so that boxes on
    // USB can be reached.
    out.writeInt(ConnectionJobs::instance().add(std::make_unique<LightBoothAdjustmentProc>(mediator)));
    LightBoothDeviceList::write(out);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWLightBoothSetup", out.data(),
                                      static_cast<unsigned>(out.size()));
    return false;
}
