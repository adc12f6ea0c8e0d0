#include "gamutupdate/FlexTWGamutUpdateCleanup.h"

#include <memory>

#include "ConnectionJobs.h"
#include "gamutupdate/GamutUpdateProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWGamutUpdateCleanup::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const int32_t handle = args.readInt();
    const int32_t keep = args.readInt();
    // No reply here: a truncated request cleans nothing up.
    if (args.shortRead())
        return 0;
    std::unique_ptr<GamutUpdateProc> job = ConnectionJobs::instance().remove<GamutUpdateProc>(handle, mediator);
    if (!job)
        return 0;
    // An update still under way is stopped and waited for; what it had measured is incomplete and
    // never written.
    const bool interrupted = !job->finished();
    if (interrupted)
        job->cancelUpdate();
    job->end();
    if (keep == 0 && !interrupted)
        job->completeGamutUpdate();
    return 0;
}
