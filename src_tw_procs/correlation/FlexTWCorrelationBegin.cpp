/*
 * Turns a begin request into a running correlation. The order of the reads is the message layout:
 * job handle, the names of the two sensors, then the job's own arguments. The job is looked up for
 * this connection before the sensor names are resolved to handles, so an unknown handle ends the
 * request early.
 */
#include "correlation/FlexTWCorrelationBegin.h"

#include <climits>

#include "ConnectionJobs.h"
#include "TWProcsConfig.h"
#include "correlation/CorrelationProc.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWCorrelationBegin::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    // The byte array takes an unsigned length, and the cast would silently shorten a larger one.
    if (len > UINT_MAX)
        return false;
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const int32_t handle = args.readInt();
    const std::string builtin = args.readString();
    const std::string reference = args.readString();
    CorrelationProc::Arguments a;
    a.serial = args.readString();
    a.product = args.readString();
    a.correctionType = args.readInt();
    a.exCorrectionIndex = args.readInt();
    a.userProofOnly = args.readBool();
    if (args.shortRead())
        return false;
    CorrelationProc* job = ConnectionJobs::instance().find<CorrelationProc>(handle, mediator);
    if (!job)
        return false;
    a.builtin = OVFrameColorSensorGetHandle(builtin.c_str());
    a.reference = OVFrameColorSensorGetHandle(reference.c_str());
    // A worker still running keeps the job's monitor and sensors: a second one waits for its end.
    if (!job->begin(mediator, a))
        TWProcsConfig::Inst()->measureLog("Correlation", "begin refused: the previous run was not ended");
    return false;
}
