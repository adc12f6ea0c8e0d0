/*
 * Reads one handle and asks the job found under it for this mediator to stop; it neither waits for
 * the run nor sends a reply.
 */
#include "gamutupdate/FlexTWGamutUpdateCancelUpdate.h"

#include "gamutupdate/GamutUpdateJobs.h"
#include "gamutupdate/GamutUpdateProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWGamutUpdateCancelUpdate::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    if (GamutUpdateProc* job = GamutUpdateJobs::instance().find(args.readInt(), mediator))
        job->cancelUpdate();
    return 0;
}
