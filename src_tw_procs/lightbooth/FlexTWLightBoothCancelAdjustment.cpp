/*
 * Cancels the job named in the request without joining its worker; a handle that finds no job of
 * this connection is ignored.
 */
#include "lightbooth/FlexTWLightBoothCancelAdjustment.h"

#include "lightbooth/LightBoothJobs.h"

bool FlexTWLightBoothCancelAdjustment::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args = LightBoothJobs::arguments(data, len);
    if (LightBoothAdjustmentProc* job = LightBoothJobs::find(mediator, args))
        job->cancel();
    return false;
}
