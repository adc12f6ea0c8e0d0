#include "lightbooth/FlexTWLightBoothCleanup.h"

#include <memory>

#include "ConnectionJobs.h"
#include "lightbooth/LightBoothJobs.h"

bool FlexTWLightBoothCleanup::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args = LightBoothJobs::arguments(data, len);
    const int32_t handle = args.readInt();
    if (args.shortRead() || handle == 0)
        return false;
    // Freeing the job stops and joins its worker first.
    ConnectionJobs::instance().remove<LightBoothAdjustmentProc>(handle, mediator);
    return false;
}
