/*
 * Starts the viewer of the job the request names and replies with three integers: the handle, 0 or
 * the general error code, and the application id. An unknown job gets no reply.
 */
#include "validation/FlexTWValidationSetupViewer.h"

#include <climits>

#include "ovframe/OVFrame.h"
#include "validation/ValidationJobArgs.h"
#include "vora/ErrorCode.h"

bool FlexTWValidationSetupViewer::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    int32_t handle = 0;
    MonitorValidationProc* job = FindValidationJob(mediator, args, &handle);
    if (!job)
        return false;
    // Starts at 0 so that the reply has a defined id even when setupViewer writes none.
    unsigned applicationId = 0;
    const bool ready = job->setupViewer(&applicationId);
    vora::FlexByteArray out;
    out.writeInt(handle);
    out.writeInt(ready ? 0 : static_cast<int32_t>(vora::kErrorGeneral));
    out.writeInt(static_cast<int32_t>(applicationId));
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWValidationSetupViewer", out.data(),
                                      static_cast<unsigned>(out.size()));
    return false;
}
