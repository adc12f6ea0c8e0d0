/*
 * Saves a job's last result on request and sends back an empty reply.
 */
#include "correlation/FlexTWCorrelationSaveData.h"

#include <climits>

#include "ConnectionJobs.h"
#include "correlation/CorrelationProc.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWCorrelationSaveData::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const int32_t handle = args.readInt();
    const bool matrix = args.readBool();
    CorrelationProc* job = ConnectionJobs::instance().find<CorrelationProc>(handle, mediator);
    // An unknown handle gets no reply at all, while a job that was found is answered even if the
    // request was cut short before the matrix flag.
    if (!job)
        return false;
    // The answer is the same whatever the store said; a request cut short saves nothing.
    if (!args.shortRead())
        job->saveCorrelationData(matrix);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWCorrelationSaveData", nullptr, 0);
    return false;
}
