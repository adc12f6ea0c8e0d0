/*
 * Handles a request to change the correction a colour sensor applies to its measurements. It reads
 * all arguments first, then finds the sensor, chooses the correction by mode, paper white and
 * device id, and sends a reply.
 */
#include "utility/FlexTWApplyMeasurementCorrection.h"

#include <cstdint>
#include <string>

#include "meterhub/MeterHub.h"
#include "ovframe/OVFrame.h"
#include "utility/TWUtilityFunctions.h"

namespace {

// These devices get no emission correction; each mode that would apply one, or the plain default,
// has its own branch for them.
bool isSpecialDevice(MDDeviceID id) { return id == 9 || id == 301 || id == 304 || id == 305; }

// A refused correction falls back to the plain one.
void withFallback(void* handle, int32_t result)
{
    if (result < 0)
        MDApplyPlainCorrection(handle);
}

} // namespace

bool FlexTWApplyMeasurementCorrection::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string sensor = args.readString();
    const int32_t mode = args.readInt();
    const int32_t paperWhite = args.readInt();
    const int32_t exIndex = args.readInt();
    std::string emissionText;
    int32_t emissionNumber = 0;
    // The sender must follow the same condition, because the fields are read in sequence. Mode 3
    // without paper white still carries both fields, though it does not use them.
    if (mode != 2 && paperWhite == 0) {
        emissionText = args.readString();
        emissionNumber = args.readInt();
    }
    // The command has no failure reply: a truncated request changes no sensor and is not answered.
    if (args.shortRead())
        return false;

    void* handle = OVFrameColorSensorGetHandle(sensor.c_str());
    const bool special = isSpecialDevice(MDGetDeviceID(handle));
    const uint16_t number = static_cast<uint16_t>(emissionNumber);
    switch (mode) {
    case 3:
        MDApplyPlainCorrection(handle);
        MDSetExCorrectionIndex(handle, static_cast<uint32_t>(exIndex));
        break;
    case 1:
        // Paper white is tested before the device id, so it applies to the special devices too.
        if (paperWhite != 0)
            withFallback(handle, MDApplyPaperWhiteCorrection(handle, 1));
        else if (special)
            withFallback(handle, MDApply10DegCorrectionFor2DegCorrelatedMeasurement(handle));
        else
            withFallback(handle, MDApplyEmissionCorrection(handle, 1, emissionText.c_str(), number));
        break;
    case 0:
        if (paperWhite != 0)
            withFallback(handle, MDApplyPaperWhiteCorrection(handle, 0));
        else if (special)
            MDApplyPlainCorrection(handle);
        else
            withFallback(handle, MDApplyEmissionCorrection(handle, 0, emissionText.c_str(), number));
        break;
    // Mode 2 and unknown modes end here, and paper white makes no difference to them.
    default:
        if (special)
            withFallback(handle, MDApplyPlainCorrectionFor2DegCorrelatedMeasurement(handle));
        else
            MDApplyPlainCorrection(handle);
        break;
    }

    vora::FlexByteArray reply;
    // The reply holds 0 whichever branch ran; a correction that was refused and replaced is not
    // reported.
    reply.writeInt(0);
    SendUtilityReply(mediator, "ReturnFlexTWApplyMeasurementCorrection", reply);
    return false;
}
