/*
 * Reads the handle at the front of a request and looks it up among the connection's jobs.
 */
#include "MediaEmulation/MediaEmulationJobs.h"

#include <climits>

#include "ConnectionJobs.h"

vora::FlexByteArray MediaEmulationJobs::arguments(const unsigned char* data, unsigned long len)
{
    // Casting a longer length would silently cut it to a wrong smaller one.
    return vora::FlexByteArray(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
}

MediaEmulationMeasurementProc* MediaEmulationJobs::find(void* mediator, vora::FlexByteArray& args)
{
    const int32_t handle = args.readInt();
    if (args.shortRead() || handle == 0)
        return nullptr;
    return ConnectionJobs::instance().find<MediaEmulationMeasurementProc>(handle, mediator);
}
