#include "profemu/FlexTWProfEmu3DBeginCreation.h"

#include <climits>
#include <memory>

#include "ConnectionJobs.h"
#include "profemu/ProfEmu3DProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWProfEmu3DBeginCreation::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    auto job = std::make_unique<ProfEmu3DProc>(mediator);
    ProfEmu3DProc* created = job.get();
    vora::FlexByteArray reply;
    reply.writeInt(ConnectionJobs::instance().add(std::move(job)));
    // The handle goes out before anything of the request is read.
    created->connection().sendBytesAsync("ReturnFlexTWProfEmu3DBeginCreation", reply.data(),
                                         static_cast<unsigned>(reply.size()));
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    // A request that came up short never runs; the front end still hears that the job has ended.
    if (created->read(args))
        created->begin();
    else
        created->sendFailure();
    return false;
}
