#include "gamutupdate/FlexTWGamutUpdateEndUpdate.h"

#include "ConnectionJobs.h"
#include "gamutupdate/GamutUpdateProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWGamutUpdateEndUpdate::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    if (GamutUpdateProc* job = ConnectionJobs::instance().find<GamutUpdateProc>(args.readInt(), mediator))
        job->end();
    return 0;
}
