/*
 * Unpacks a start request and hands it to the shared measurement job. The outcome is not in the
 * return value: a refusal goes out under the same FlexTWMeasurementComplete name that reports the
 * end of a run.
 */
#include "measurement/FlexTWDoMeasurement.h"

#include "RequestArgs.h"
#include "TWResultCodes.h"
#include "measurement/MeasurementProc.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWDoMeasurement::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    MeasurementProc::Request request;
    request.mediator = mediator;
    // The fields carry no tags, so the order of these reads is the message format. Swapping two of
    // them, or adding one in the middle, shifts the later values into the wrong fields.
    const std::string sensor = args.readString();
    request.sensor.handle = OVFrameColorSensorGetHandle(sensor.c_str());
    request.serial = args.readString();
    request.product = args.readString();
    for (int32_t& type : request.toneCurve)
        type = args.readInt();
    request.policy = args.readInt();
    request.sensor.correctionType = args.readInt();
    request.sensor.correlationID = args.readInt();
    request.sensor.useCorrelationMatrix = args.readBool();
    request.sensor.correlationMatrixID = args.readInt();
    request.sensor.exCorrectionIndex = args.readInt();
    request.screenId = args.readString();
    request.pqr = args.readInt();
    // A truncated request starts no run; one at a time: a request before the previous run was
    // ended is refused, that run untouched.
    if (args.shortRead())
        SendRefusal(mediator, "FlexTWMeasurementComplete", vora::kErrorInvalidArgument);
    else if (!g_measurementThread.start(request))
        SendRefusal(mediator, "FlexTWMeasurementComplete", TWCode::kBusy);
    return 0;
}
