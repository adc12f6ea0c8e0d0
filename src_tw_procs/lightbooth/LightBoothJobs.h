// Finding the light-booth job a command names by its handle.
#pragma once

#include "lightbooth/LightBoothAdjustmentProc.h"
#include "vora/FlexByteArray.h"

class LightBoothJobs {
public:
    // The request's arguments, which start with the job handle.
    static vora::FlexByteArray arguments(const unsigned char* data, unsigned long len);
    // Reads the handle: the connection's light-booth job it names, else null (a short request, an
    // unknown handle, another connection's or another kind of job).
    static LightBoothAdjustmentProc* find(void* mediator, vora::FlexByteArray& args);
};
