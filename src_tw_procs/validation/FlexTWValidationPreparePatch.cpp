/*
 * Prepares the viewer of the job the request names, then replies with the handle alone, under a
 * name ending in PrepareMeasurement; an unknown job gets no reply.
 */
#include "validation/FlexTWValidationPreparePatch.h"

#include <climits>

#include "validation/ValidationJobArgs.h"

bool FlexTWValidationPreparePatch::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    int32_t handle = 0;
    MonitorValidationProc* job = FindValidationJob(mediator, args, &handle);
    if (!job)
        return false;
    job->preparePatch();
    ReplyWithHandle(mediator, "ReturnFlexTWValidationPrepareMeasurement", handle);
    return false;
}
