/*
 * Ends the measurement of the job whose handle the request carries and sends no reply; an unknown
 * job or an exception looks the same as success.
 */
#include "validation/FlexTWValidationEndMeasurement.h"

#include <climits>

#include "validation/ValidationJobArgs.h"

bool FlexTWValidationEndMeasurement::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    try {
        vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
        int32_t handle = 0;
        if (MonitorValidationProc* job = FindValidationJob(mediator, args, &handle))
            job->endMeasurement();
    } catch (...) {
        // An end has nothing to report.
    }
    return false;
}
