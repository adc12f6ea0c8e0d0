/*
 * Reads a job handle from the request and cancels that job if this connection has it.
 */
#include "correlation/FlexTWCorrelationCancel.h"

#include <climits>

#include "ConnectionJobs.h"
#include "correlation/CorrelationProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWCorrelationCancel::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    // An oversized length becomes 0 instead of being truncated, so nothing is decoded from it.
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const int32_t handle = args.readInt();
    if (args.shortRead())
        return false;
    if (CorrelationProc* job = ConnectionJobs::instance().find<CorrelationProc>(handle, mediator))
        job->cancel();
    return false;
}
