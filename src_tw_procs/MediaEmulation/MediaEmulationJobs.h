// Finding the device-measurement job a command names by its handle.
#pragma once

#include "MediaEmulation/MediaEmulationMeasurementProc.h"
#include "vora/FlexByteArray.h"

class MediaEmulationJobs {
public:
    // The request's arguments; a request too long to be real reads as empty, so it comes up short.
    static vora::FlexByteArray arguments(const unsigned char* data, unsigned long len);
    // Reads the handle: the connection's measurement job it names, else null (a short request, an
    // unknown handle, another connection's or another kind of job).
    static MediaEmulationMeasurementProc* find(void* mediator, vora::FlexByteArray& args);
};
