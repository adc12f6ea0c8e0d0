#include "validation/FlexTWValidationCleanup.h"

#include <climits>
#include <memory>

#include "ConnectionJobs.h"
#include "validation/MonitorValidationProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWValidationCleanup::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const int32_t handle = args.readInt();
    if (args.shortRead() || handle == 0)
        return false;
    std::unique_ptr<MonitorValidationProc> job =
        ConnectionJobs::instance().remove<MonitorValidationProc>(handle, mediator);
    if (!job)
        return false;
    // The worker uses the viewer and the validator: it is stopped and joined before either goes.
    job->cancelMeasurement();
    job->endMeasurement();
    job->restoreSystemUI();
    job->cleanupViewer();
    return false;
}
