/*
 * Reads one handle and joins that job's worker on the calling thread, so the call can last as long
 * as the run; the job keeps its results for the cleanup command.
 */
#include "gamutupdate/FlexTWGamutUpdateEndUpdate.h"

#include "ConnectionJobs.h"
#include "gamutupdate/GamutUpdateProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWGamutUpdateEndUpdate::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const int32_t handle = args.readInt();
    // No reply here: a truncated request ends nothing.
    if (args.shortRead())
        return 0;
    if (GamutUpdateProc* job = ConnectionJobs::instance().find<GamutUpdateProc>(handle, mediator))
        job->end();
    return 0;
}
