#include "lightbooth/LightBoothJobs.h"

#include <climits>

#include "ConnectionJobs.h"

vora::FlexByteArray LightBoothJobs::arguments(const unsigned char* data, unsigned long len)
{
    // A request too long to be real reads as empty, so it comes up short.
    return vora::FlexByteArray(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
}

LightBoothAdjustmentProc* LightBoothJobs::find(void* mediator, vora::FlexByteArray& args)
{
    const int32_t handle = args.readInt();
    if (args.shortRead())
        return nullptr;
    return ConnectionJobs::instance().find<LightBoothAdjustmentProc>(handle, mediator);
}
