#include "MediaEmulation/FlexTWMediaEmulationMeasureCleanup.h"

#include "ConnectionJobs.h"
#include "MediaEmulation/MediaEmulationJobs.h"

bool FlexTWMediaEmulationMeasureCleanup::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args = MediaEmulationJobs::arguments(data, len);
    const int32_t handle = args.readInt();
    if (args.shortRead() || handle == 0)
        return false;
    // Freeing the job stops its run and its server and joins both first.
    ConnectionJobs::instance().remove<MediaEmulationMeasurementProc>(handle, mediator);
    return false;
}
