/*
 * Creates a job, hides the system UI through it, and only then moves it into ConnectionJobs, since
 * job is empty afterwards; the handle becomes the reply.
 */
#include "validation/FlexTWValidationSetup.h"

#include <memory>

#include "ConnectionJobs.h"
#include "validation/MonitorValidationProc.h"
#include "validation/ValidationJobArgs.h"

bool FlexTWValidationSetup::operator()(void* mediator, const unsigned char*, unsigned long)
{
    auto job = std::make_unique<MonitorValidationProc>(mediator);
    job->hideSystemUI();
    const int32_t handle = ConnectionJobs::instance().add(std::move(job));
    ReplyWithHandle(mediator, "ReturnFlexTWValidationSetup", handle);
    return true;
}
