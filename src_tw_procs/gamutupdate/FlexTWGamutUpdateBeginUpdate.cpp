#include "gamutupdate/FlexTWGamutUpdateBeginUpdate.h"

#include "ConnectionJobs.h"
#include "TWProcsConfig.h"
#include "gamutupdate/GamutUpdateProc.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWGamutUpdateBeginUpdate::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const int32_t handle = args.readInt();
    GamutUpdateArgs a;
    a.serial = args.readString();
    a.product = args.readString();
    a.targetLuminance = args.readDouble();
    const std::string sensor = args.readString();
    a.sensor = OVFrameColorSensorGetHandle(sensor.c_str());
    a.correlationID = args.readInt();
    a.useCorrelationMatrix = args.readBool();
    a.correlationMatrixID = args.readInt();
    a.screenId = args.readString();
    a.correctionType = args.readInt();
    a.exCorrectionIndex = args.readInt();
    // No reply here: a truncated request begins nothing.
    if (args.shortRead())
        return 0;
    GamutUpdateProc* job = ConnectionJobs::instance().find<GamutUpdateProc>(handle, mediator);
    if (!job)
        return 0;
    // A run that has not been ended keeps the job's monitor and sensor: a second one waits for it.
    if (!job->begin(a))
        TWProcsConfig::Inst()->measureLog("Gamut Update", "begin refused: the previous update was not ended");
    return 0;
}
