/*
 * Answers a request for a self-calibration's details: the identifiers, times, monitor parameters,
 * error code and the colours of white and the three primaries. The handler parses the request,
 * reads the monitor, adjusts gains and contrast, derives the colours and writes the fields in a
 * fixed order. When the request is truncated, a read fails or a field cannot be written, an empty
 * payload goes out under the same reply name.
 */
#include "caldata/FlexTWGetSelfCalibrationDetailResult.h"

#include <algorithm>

#include "MonitorParameter.h"
#include "caldata/SelfCalDetail.h"
#include "huecalc/huecalc.h"
#include "monitor/TWMonitorUtils.h"
#include "twbase/MatrixTmp.h"
#include "twbase/dxerror_exception.h"

namespace {

// These models report gains above 1.0; the front end expects the largest to be 1.0 with the
// contrast carrying the difference.
void normaliseGains(const std::string& product, MonitorParameter& parameter)
{
    if (product != "RK111" && product != "RK114")
        return;
    const double g = std::max({parameter.redGain, parameter.greenGain, parameter.blueGain});
    // A largest gain of 1.0 needs no change, and zero or less cannot be divided by.
    if (g == 1.0 || g <= 0.0)
        return;
    parameter.redGain /= g;
    parameter.greenGain /= g;
    parameter.blueGain /= g;
    // Gains 1.25, 1.0 and 1.1 with contrast 80 become 1.0, 0.8 and 0.88 with contrast 100; adding
    // 0.5 rounds to the nearest whole number.
    parameter.contrast = static_cast<int32_t>(parameter.contrast * g + 0.5);
}

// White from its chromaticity and luminance, the primaries' luminances from the white through the
// primaries' chromaticity matrix.
void deriveColours(const DxCtrlSelfCalibrationResultV4& result, colour (&out)[4])
{
    out[0] = result.white;
    out[1] = result.red;
    out[2] = result.green;
    out[3] = result.blue;
    // The luminance must be in Y before the conversion, which works from Y, x and y.
    out[0].Y = result.whiteLuminance;
    Colour_Yxy2XYZ_UsingOneStruct(&out[0]);

    // Each column is one primary's XYZ at luminance 1: x = 0.64 and y = 0.33 give 1.9394, 1 and
    // 0.0909.
    double columns[9];
    for (int j = 0; j < 3; ++j) {
        const colour& c = out[j + 1];
        columns[j] = c.x / c.y;
        columns[3 + j] = 1.0;
        columns[6 + j] = (1.0 - c.x - c.y) / c.y;
    }
    const double whiteXYZ[3] = {out[0].X, out[0].Y, out[0].Z};
    const matrixtmp<double> m(columns, 3, 3);
    const matrixtmp<double> white(whiteXYZ, 3, 1);
    // Solves for the luminances at which the primaries mix to the white; as the middle row is all
    // ones, they add up to the white's Y.
    double s[3] = {0, 0, 0};
    ((~m) * white).copyToArray(s, 3);
    for (int j = 0; j < 3; ++j) {
        out[j + 1].Y = s[j];
        Colour_Yxy2XYZ_UsingOneStruct(&out[j + 1]);
    }
}

} // namespace

bool FlexTWGetSelfCalibrationDetailResult::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string serial = args.readString();
    const std::string product = args.readString();
    const int32_t kind = args.readInt();
    // This field is not used but must be read, or the correlation ID would be taken from the wrong
    // place.
    args.readInt();
    const int32_t correlationID = args.readInt();
    // The corrector ID and the name are not const because the correlation lookup may replace them.
    int32_t correctorID = args.readInt();
    std::string name = args.readString();
    const bool truncated = args.shortRead();
    if (!truncated)
        selfcaldetail::resolveFromCorrelation(correlationID, correctorID, name);

    const std::string replyName = "ReturnFlexTWGetSelfCalibrationDetailResult" + serial + product;
    // The checks below run in order and stop at the first failure: prepare has to set the mode
    // before the result is read with it.
    unsigned mode = 0;
    DxCtrlPresetMode presetMode;
    presetMode.number = 0;
    DxCtrlSelfCalibrationResultV4 result = {};
    DxCtrlSelfCalibrationClockTime time = {};
    MonitorParameter parameter;
    unsigned short targetID = 0;
    unsigned executionTime = 0;
    // A truncated request touches no monitor: the empty payload, as for a result that cannot be read.
    if (truncated || selfcaldetail::prepare(serial, product, mode, presetMode) != 0 ||
        TWMonitorGetSelfCalibrationResult(serial, product, mode, &result, &time, &parameter, &targetID) < 0 ||
        dxReadFailed(DxCtrlGetCalibrationExecutionTime(serial.c_str(), product.c_str(), &executionTime))) {
        selfcaldetail::send(mediator, replyName, vora::FlexByteArray());
        return false;
    }

    vora::FlexByteArray reply;
    // The fields collect in a local reply that is sent only after the try, so a throw halfway
    // leaves no partial answer.
    try {
        reply.writeString(serial);
        reply.writeString(product);
        reply.writeShort(static_cast<int16_t>(targetID));
        selfcaldetail::writeTime(reply, time);
        reply.writeInt(static_cast<int32_t>(executionTime));
        reply.writeShort(static_cast<int16_t>(correctorID));
        reply.writeString(name);
        reply.writeInt(correlationID);
        // Has to come before the parameters are written, since it changes them in place.
        normaliseGains(product, parameter);
        parameter.writeToBytes(&reply);
        reply.writeShort(static_cast<int16_t>(result.error));
        colour colours[4];
        deriveColours(result, colours);
        selfcaldetail::writeColours(reply, serial, product, kind, correctorID, colours);
    } catch (const std::exception&) {
        // A value the byte form cannot carry: the reply says the result could not be read.
        reply = vora::FlexByteArray();
    }
    selfcaldetail::send(mediator, replyName, reply);
    return false;
}
