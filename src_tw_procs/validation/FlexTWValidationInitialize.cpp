#include "validation/FlexTWValidationInitialize.h"

#include <climits>

#include "validation/ValidationJobArgs.h"

bool FlexTWValidationInitialize::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    if (len > UINT_MAX)
        return true;
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    int32_t handle = 0;
    MonitorValidationProc* job = FindValidationJob(mediator, args, &handle);
    if (!job)
        return true;
    // The record follows the handle; a refused one leaves the job as it was, and the reply is the same.
    const unsigned long offset = len - args.bytesAvailable();
    job->init(data + offset, static_cast<unsigned>(args.bytesAvailable()));
    ReplyWithHandle(mediator, "ReturnFlexTWValidationInitialize", handle);
    return true;
}
