/*
 * Reads a job handle and ends that job, which blocks this call until the worker is done.
 */
#include "correlation/FlexTWCorrelationEnd.h"

#include <climits>
#include <exception>

#include "ConnectionJobs.h"
#include "correlation/CorrelationProc.h"
#include "vora/FlexByteArray.h"

bool FlexTWCorrelationEnd::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    // The try also covers decoding and lookup, so no std::exception from any of them leaves the
    // handler.
    try {
        vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
        const int32_t handle = args.readInt();
        if (args.shortRead())
            return false;
        if (CorrelationProc* job = ConnectionJobs::instance().find<CorrelationProc>(handle, mediator))
            job->end();
    } catch (const std::exception&) {
        // An end has nothing to report.
    }
    return false;
}
