#include "lightbooth/FlexTWLightBoothCleanup.h"

#include <memory>

#include "ConnectionJobs.h"
#include "lightbooth/LightBoothJobs.h"
#include "lightbooth/LightBoothRetirement.h"

bool FlexTWLightBoothCleanup::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args = LightBoothJobs::arguments(data, len);
    const int32_t handle = args.readInt();
    if (args.shortRead() || handle == 0)
        return false;
    // The handle is gone at once; a worker still running is cancelled and the job freed once it has ended,
    // without holding this connection meanwhile.
    LightBoothRetirement::instance().retire(
        ConnectionJobs::instance().remove<LightBoothAdjustmentProc>(handle, mediator));
    return false;
}
