/*
 * Takes the job with the given handle out of the connection's jobs and destroys it on the spot; a
 * short request or a zero handle is ignored, and no reply is sent.
 */
#include "profemu/FlexTWProfEmu3DCleanupCreation.h"

#include <climits>

#include "ConnectionJobs.h"
#include "profemu/ProfEmu3DProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWProfEmu3DCleanupCreation::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const int32_t handle = args.readInt();
    if (args.shortRead() || handle == 0)
        return false;
    // Freeing the job cancels its creation and joins the worker first.
    ConnectionJobs::instance().remove<ProfEmu3DProc>(handle, mediator).reset();
    return false;
}
