/*
 * Reads the handle a job command starts with to look that job up, and sends replies that hold a
 * handle and nothing else.
 */
#include "validation/ValidationJobArgs.h"

#include "ConnectionJobs.h"
#include "ovframe/OVFrame.h"

MonitorValidationProc* FindValidationJob(void* mediator, vora::FlexByteArray& args, int32_t* handle)
{
    *handle = args.readInt();
    // Handle 0 is turned away without a lookup.
    if (args.shortRead() || *handle == 0)
        return nullptr;
    return ConnectionJobs::instance().find<MonitorValidationProc>(*handle, mediator);
}

void ReplyWithHandle(void* mediator, const char* name, int32_t handle)
{
    vora::FlexByteArray out;
    out.writeInt(handle);
    OVFrameFlexMediatorSendBytesAsync(mediator, name, out.data(), static_cast<unsigned>(out.size()));
}
