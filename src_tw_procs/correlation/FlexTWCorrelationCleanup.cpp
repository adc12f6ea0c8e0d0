#include "correlation/FlexTWCorrelationCleanup.h"

#include <climits>
#include <memory>

#include "ConnectionJobs.h"
#include "correlation/CorrelationProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWCorrelationCleanup::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const int32_t handle = args.readInt();
    if (args.shortRead() || handle == 0)
        return false;
    // Freeing the job cancels and joins its worker and puts back a monitor a paused run left prepared.
    ConnectionJobs::instance().remove<CorrelationProc>(handle, mediator).reset();
    return false;
}
