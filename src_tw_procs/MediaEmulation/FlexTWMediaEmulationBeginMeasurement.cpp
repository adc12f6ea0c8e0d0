#include "MediaEmulation/FlexTWMediaEmulationBeginMeasurement.h"

#include "MediaEmulation/MediaEmulationJobs.h"

bool FlexTWMediaEmulationBeginMeasurement::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args = MediaEmulationJobs::arguments(data, len);
    // The job reads the rest; it starts nothing for a short request or while a run is under way.
    if (MediaEmulationMeasurementProc* job = MediaEmulationJobs::find(mediator, args))
        job->begin(args);
    return false;
}
