#include "validation/FlexTWValidationBeginMeasurement.h"

#include <climits>

#include "TWProcsConfig.h"
#include "validation/ValidationJobArgs.h"

bool FlexTWValidationBeginMeasurement::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    int32_t handle = 0;
    MonitorValidationProc* job = FindValidationJob(mediator, args, &handle);
    if (!job)
        return false;
    // A measurement still running keeps the job's monitor and sensor: a second one waits for its end.
    if (!job->beginMeasurement())
        TWProcsConfig::Inst()->measureLog("Validation", "begin refused: the previous measurement was not ended");
    return false;
}
