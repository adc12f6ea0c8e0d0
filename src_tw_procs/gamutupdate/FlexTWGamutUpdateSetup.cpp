/*
 * Creates an idle job tied to the requesting mediator, registers it and sends back its handle,
 * which the begin, end and cleanup commands look up together with the mediator.
 */
#include "gamutupdate/FlexTWGamutUpdateSetup.h"

#include <memory>

#include "ConnectionJobs.h"
#include "gamutupdate/GamutUpdateProc.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWGamutUpdateSetup::operator()(void* mediator, const unsigned char*, unsigned long)
{
    const int32_t handle = ConnectionJobs::instance().add(std::make_unique<GamutUpdateProc>(mediator));
    vora::FlexByteArray out;
    out.writeInt(handle);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWGamutUpdateSetup", out.data(),
                                      static_cast<unsigned>(out.size()));
    return 0;
}
