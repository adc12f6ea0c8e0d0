/*
 * Creates a job, hands its ownership to the connection's registry and replies with the handle the
 * registry gave.
 */
#include "correlation/FlexTWCorrelationSetup.h"

#include <memory>

#include "ConnectionJobs.h"
#include "correlation/CorrelationProc.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWCorrelationSetup::operator()(void* mediator, const unsigned char*, unsigned long)
{
    auto job = std::make_unique<CorrelationProc>(mediator);
    // The plain pointer is taken before the move, because the handle exists only after the
    // registry owns the job.
    CorrelationProc* created = job.get();
    const int32_t handle = ConnectionJobs::instance().add(std::move(job));
    // Only this connection's commands reach the job, and they come after this one.
    created->setHandle(handle);
    vora::FlexByteArray out;
    out.writeInt(handle);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWCorrelationSetup", out.data(),
                                      static_cast<unsigned>(out.size()));
    return false;
}
