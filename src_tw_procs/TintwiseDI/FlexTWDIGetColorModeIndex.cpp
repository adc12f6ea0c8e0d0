#include "TintwiseDI/FlexTWDIGetColorModeIndex.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "caldata/CALDataShortLock.h"

bool FlexTWDIGetColorModeIndex::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetColorModeIndex", data, len);
    unsigned index = 0;
    request.reply().writeInt(request.run([&] {
        // Never waits: the index is read whether or not the lock was had, and a calibration
        // session's long lock only means it is read without the short one.
        CALDataShortLock lock(true, request.serial(), request.product());
        return TintwiseDIUtil::GetColorModeIndex(request.serial(), request.product(), &index);
    }));
    request.reply().writeInt(static_cast<int32_t>(index));
    request.send(mediator);
    return false;
}
