#include "gamutupdate/FlexTWGamutUpdateSetup.h"

#include "gamutupdate/GamutUpdateJobs.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWGamutUpdateSetup::operator()(void* mediator, const unsigned char*, unsigned long)
{
    const int32_t handle = GamutUpdateJobs::instance().create(mediator);
    vora::FlexByteArray out;
    out.writeInt(handle);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWGamutUpdateSetup", out.data(),
                                      static_cast<unsigned>(out.size()));
    return 0;
}
