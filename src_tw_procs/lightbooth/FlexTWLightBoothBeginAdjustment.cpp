#include "lightbooth/FlexTWLightBoothBeginAdjustment.h"

#include "lightbooth/LightBoothJobs.h"

bool FlexTWLightBoothBeginAdjustment::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args = LightBoothJobs::arguments(data, len);
    // The job reads the rest and starts nothing for a request that came up short.
    if (LightBoothAdjustmentProc* job = LightBoothJobs::find(mediator, args))
        job->begin(args);
    return false;
}
