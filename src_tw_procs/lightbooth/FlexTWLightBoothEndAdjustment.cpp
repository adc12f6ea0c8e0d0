/*
 * Joins the named job's worker on the calling thread, so the command does not return while that
 * run is under way. A standard exception ends here too.
 */
#include "lightbooth/FlexTWLightBoothEndAdjustment.h"

#include <exception>

#include "lightbooth/LightBoothJobs.h"

bool FlexTWLightBoothEndAdjustment::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    try {
        vora::FlexByteArray args = LightBoothJobs::arguments(data, len);
        if (LightBoothAdjustmentProc* job = LightBoothJobs::find(mediator, args))
            job->end();
    } catch (const std::exception&) {
        // Nothing is reported from an end.
    }
    return false;
}
