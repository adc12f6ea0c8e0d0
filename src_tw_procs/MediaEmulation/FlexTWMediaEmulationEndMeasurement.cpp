/*
 * Finds the measurement job the message names for this mediator and calls its end(); an unknown
 * job is skipped, and std::exception failures go no further than this call.
 */
#include "MediaEmulation/FlexTWMediaEmulationEndMeasurement.h"

#include <exception>

#include "MediaEmulation/MediaEmulationJobs.h"

bool FlexTWMediaEmulationEndMeasurement::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    try {
        vora::FlexByteArray args = MediaEmulationJobs::arguments(data, len);
        if (MediaEmulationMeasurementProc* job = MediaEmulationJobs::find(mediator, args))
            job->end();
    } catch (const std::exception&) {
        // Failures of the run arrive in its completion message.
    }
    return false;
}
