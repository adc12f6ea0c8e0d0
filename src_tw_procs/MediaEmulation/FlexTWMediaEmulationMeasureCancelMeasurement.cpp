/*
 * Looks up the measurement job the message names for this mediator and cancels it; without such a
 * job nothing happens, and no reply is sent.
 */
#include "MediaEmulation/FlexTWMediaEmulationMeasureCancelMeasurement.h"

#include "MediaEmulation/MediaEmulationJobs.h"

bool FlexTWMediaEmulationMeasureCancelMeasurement::operator()(void* mediator, const unsigned char* data,
                                                              unsigned long len)
{
    vora::FlexByteArray args = MediaEmulationJobs::arguments(data, len);
    if (MediaEmulationMeasurementProc* job = MediaEmulationJobs::find(mediator, args))
        job->cancel();
    return false;
}
