/*
 * Turns the bytes of a calibration request into sensor, target and threshold parameters and hands
 * them to g_calibrationThread. read takes the items strictly in order, since earlier items decide
 * which later ones are present. operator() answers with one int, 0 or an error code, and sends
 * that answer for refusals and exceptions too; the outcome of the run itself is not part of it.
 */
#include "caljob/FlexTWDoCalibration.h"

#include <cstdint>

#include "caljob/CalibrationThread.h"
#include "calutils/CalibrationUtils.h"
#include "dxc/DxCtrl.h"
#include "ovframe/OVFrame.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

void readCurve(vora::FlexByteArray& args, int32_t& type, std::vector<double>& curve)
{
    type = args.readInt();
    // Other types have no curve in the layout, so the next item follows at once and the curve
    // stays empty.
    if (type == 0)
        curve = GetTRCFromByteArray(args);
}

} // namespace

FlexTWDoCalibration::Request FlexTWDoCalibration::read(vora::FlexByteArray& args)
{
    Request r;
    vora::CPCalibrationTarget& t = r.target;
    const std::string sensor = args.readString();
    r.sensor.handle = OVFrameColorSensorGetHandle(sensor.c_str());
    // The black level tolerance is the one threshold the request carries; the others are fixed
    // here.
    r.threshold.brightnessTolerance = 1.0;
    r.threshold.whiteDeltaE = 0.2;
    r.threshold.blackLevelTolerance = args.readDouble();
    r.threshold.blackBalanceDeltaE = 0.5;
    r.threshold.grayDeltaELow = 0.5;
    r.threshold.grayDeltaEHigh = 0.3;
    r.threshold.gamutDeltaE = 1.0;
    r.serial = args.readString();
    r.product = args.readString();
    t.brightnessType = args.readInt();
    if (t.brightnessType == 2)
        t.brightness = args.readDouble();
    t.white.x = args.readDouble();
    t.white.y = args.readDouble();
    t.blackType = args.readInt();
    if (t.blackType != 0)
        t.blackLevel = args.readDouble();
    if (t.blackType == 2) {
        t.black.x = args.readDouble();
        t.black.y = args.readDouble();
    }
    readCurve(args, t.gammaTypeR, t.trcR);
    readCurve(args, t.gammaTypeG, t.trcG);
    readCurve(args, t.gammaTypeB, t.trcB);
    t.hlgSystemGammaEnabled = args.readBool();
    t.hlgSystemGamma = args.readInt();
    t.hlgSystemGammaClipping = args.readInt();
    for (colour* c : {&t.red, &t.green, &t.blue}) {
        c->x = args.readDouble();
        c->y = args.readDouble();
    }
    t.gamutClipping = args.readShort();
    // All six hues come first and then all six saturations, so the two loops cannot be merged.
    for (auto& hs : t.sixColorHueSaturation)
        hs.hue = args.readInt();
    for (auto& hs : t.sixColorHueSaturation)
        hs.saturation = args.readInt();
    // These six ints are present just for monitors that support them, so serial and product must
    // have been read before this point.
    if (DxCtrlSupported6ColorsLightness(r.serial.c_str(), r.product.c_str()))
        for (int32_t& v : t.sixColorLightness)
            v = args.readInt();
    t.policy = args.readInt();
    r.sensor.correctionType = args.readInt();
    r.sensor.correlationID = args.readInt();
    r.sensor.useCorrelationMatrix = args.readBool();
    r.sensor.correlationMatrixID = args.readInt();
    r.sensor.exCorrectionIndex = args.readInt();
    r.displayId = args.readString();
    t.measureSelfCorrectionTarget = args.readInt() != 0;
    return r;
}

bool FlexTWDoCalibration::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    int32_t result = 0;
    try {
        vora::FlexByteArray args(data, static_cast<unsigned>(len));
        const Request r = read(args);
        // A truncated request starts no run.
        if (args.shortRead())
            result = static_cast<int32_t>(vora::kErrorInvalidArgument);
        else
            result =
                g_calibrationThread.begin(mediator, r.sensor, r.serial, r.product, r.target, r.threshold, r.displayId);
    } catch (const dxerror_exception& e) {
        // Keeps the exception's own code for the reply; other standard exceptions all become
        // kErrorGeneral.
        result = static_cast<int32_t>(e.code);
    } catch (const std::exception&) {
        result = static_cast<int32_t>(vora::kErrorGeneral);
    }
    vora::FlexByteArray out;
    out.writeInt(result);
    OVFrameFlexMediatorSendBytesAsync(mediator, "FlexTWDoCalibrationResult", out.data(),
                                      static_cast<unsigned>(out.size()));
    return 0;
}
