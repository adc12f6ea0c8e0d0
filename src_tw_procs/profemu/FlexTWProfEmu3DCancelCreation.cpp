/*
 * Looks up a job by handle and connection and cancels it without removing it, so the handle
 * remains for the cleanup; an unknown handle does nothing.
 */
#include "profemu/FlexTWProfEmu3DCancelCreation.h"

#include <climits>

#include "ConnectionJobs.h"
#include "profemu/ProfEmu3DProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWProfEmu3DCancelCreation::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const int32_t handle = args.readInt();
    if (args.shortRead())
        return false;
    if (ProfEmu3DProc* job = ConnectionJobs::instance().find<ProfEmu3DProc>(handle, mediator))
        job->cancel();
    return false;
}
