/*
 * Reads a job handle and asks that job to run again, which is how a paused correlation goes on.
 */
#include "correlation/FlexTWCorrelationResume.h"

#include <climits>

#include "ConnectionJobs.h"
#include "TWProcsConfig.h"
#include "correlation/CorrelationProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWCorrelationResume::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const int32_t handle = args.readInt();
    if (args.shortRead())
        return false;
    CorrelationProc* job = ConnectionJobs::instance().find<CorrelationProc>(handle, mediator);
    // An unknown handle is passed over silently; only a job that was found and refused is logged.
    if (job && !job->resume())
        TWProcsConfig::Inst()->measureLog("Correlation", "resume refused: no worker could start");
    return false;
}
