/*
 * Lays out the progress and completion messages as a run of integers, decimals and strings without
 * field names. The reader can tell fields apart only by order and count, so adding, dropping or
 * moving one write shifts everything after it. Both public writers catch a value that cannot be
 * encoded, clear the buffer and write a reduced message instead. The completion record mixes the
 * run's data with values asked from the monitor while the message is being written; most of those
 * keep their place as zeros on a monitor that does not support them.
 */
#include "caljob/CalibrationMessages.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "caljob/CalibrationJobCodes.h"
#include "dxc/DxCtrl.h"
#include "vora/FlexByteArray.h"

namespace {

// Packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7; full white (1, 1, 1)
// becomes 0xFFFFFF.
int32_t packRGB(const colour& patch)
{
    auto part = [](double v) {
        // Adding 0.5 before cutting off rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
        // The clamp keeps a part outside 0 to 1 from spilling into its neighbour's bits.
        const double scaled = std::trunc(v * 255.0 + 0.5);
        return static_cast<int32_t>(scaled < 0 ? 0 : scaled > 255 ? 255 : scaled);
    };
    return part(patch.red) << 16 | part(patch.green) << 8 | part(patch.blue);
}

double lutValue(double v)
{
    // Written as a negation so that NaN, which fails every comparison, also ends up as 0.
    if (!(v >= 0.0))
        return 0.0;
    return v > CalibrationMessages::kLutMax ? CalibrationMessages::kLutMax : v;
}

void writeXYZ(vora::FlexByteArray& out, const colour& c)
{
    out.writeDouble(c.X, 6);
    out.writeDouble(c.Y, 6);
    out.writeDouble(c.Z, 6);
}

void writeXy(vora::FlexByteArray& out, const colour& c)
{
    out.writeDouble(c.x, 6);
    out.writeDouble(c.y, 6);
}

} // namespace

void CalibrationMessages::writeProgress(vora::FlexByteArray& out, int32_t phase, int a, int b, const colour& patch,
                                        const colour& measured)
{
    out.writeInt(phase);
    out.writeInt(a);
    out.writeInt(b);
    out.writeInt(packRGB(patch));
    try {
        writeXYZ(out, measured);
    } catch (const std::exception&) {
        // A value the fixed point cannot carry is reported as no reading.
        out.clear();
        // The whole message is written again because writeXYZ may have put out part of the reading
        // before it threw.
        out.writeInt(phase);
        out.writeInt(a);
        out.writeInt(b);
        out.writeInt(packRGB(patch));
        writeXYZ(out, colour{});
    }
}

void CalibrationMessages::writeComplete(vora::FlexByteArray& out, const CalibrationRequest& request, int32_t result,
                                        const vora::CPCalibrationResultData& data, const colour native[4],
                                        const colour& correlationTarget)
{
    if (result == 0) {
        try {
            writeResult(out, request, data, native, correlationTarget);
        } catch (const std::exception&) {
            // A value the message cannot carry: the run is reported failed rather than cut short.
            out.clear();
            // Changing result sends control into the write below, so a record that failed halfway
            // leaves the same single code as a failed run.
            result = caljob::code(vora::kErrorGeneral);
        }
    }
    if (result != 0)
        out.writeInt(result);
}

// May throw at any decimal it cannot encode and leave a partial record in out; writeComplete
// clears that up, so call it only from there.
void CalibrationMessages::writeResult(vora::FlexByteArray& out, const CalibrationRequest& request,
                                      const vora::CPCalibrationResultData& data, const colour native[4],
                                      const colour& correlationTarget)
{
    const char* s = request.serial.c_str();
    const char* p = request.product.c_str();
    const vora::CPCalibrationTarget& t = request.target;
    // The leading 0 is the success code; in a failed run's message this place holds the error and
    // nothing follows.
    out.writeInt(0);
    for (const colour* c :
         {&data.measuredRed, &data.measuredGreen, &data.measuredBlue, &data.measuredWhite, &data.measuredBlack})
        writeXYZ(out, *c);
    out.writeInt(data.brightnessStep);
    out.writeInt(data.contrastStep);
    // Each table is preceded by its own length, so the three may differ in size and an empty one
    // is just a 0.
    for (const std::vector<double>* lut : {&data.lutR, &data.lutG, &data.lutB}) {
        out.writeInt(static_cast<int>(lut->size()));
        for (double v : *lut)
            out.writeDouble(lutValue(v), 9);
    }
    for (const auto& hs : t.sixColorHueSaturation)
        out.writeInt(hs.hue);
    for (const auto& hs : t.sixColorHueSaturation)
        out.writeInt(hs.saturation);
    out.writeDouble(data.gainR, 6);
    out.writeDouble(data.gainG, 6);
    out.writeDouble(data.gainB, 6);
    double matrix[9] = {};
    data.gamutMatrix.copyToArray(matrix, 9);
    for (double v : matrix)
        out.writeDouble(v, 6);
    // Nothing in the message marks whether the lightness values are present, so the reader has to
    // know it from the model. The self-correction target further down depends on the request in
    // the same way.
    if (DxCtrlSupported6ColorsLightness(s, p))
        for (int32_t v : t.sixColorLightness)
            out.writeInt(v);
    // The 64-bit time goes out as two 32-bit halves, low half first: 0x100000002 is written as 2
    // and then 1.
    const uint64_t usage = static_cast<uint64_t>(data.usageTime);
    out.writeInt(static_cast<int>(static_cast<uint32_t>(usage)));
    out.writeInt(static_cast<int>(static_cast<uint32_t>(usage >> 32)));
    writeXYZ(out, correlationTarget);
    writeXYZ(out, data.whiteAfterAdjustment);
    if (t.measureSelfCorrectionTarget) {
        out.writeDouble(data.selfCorrectionTarget.X / 10000.0, 6);
        out.writeDouble(data.selfCorrectionTarget.Y / 10000.0, 6);
        out.writeDouble(data.selfCorrectionTarget.Z / 10000.0, 6);
    }
    out.writeInt(data.backLightLightingTime);
    out.writeString(request.product);
    // Up to three characters from the sixth; a short serial gives what there is.
    out.writeString(request.serial.size() > 5 ? request.serial.substr(5, 3) : std::string());
    out.writeInt(static_cast<int>(static_cast<uint32_t>(usage)));
    for (int i = 0; i < 4; ++i)
        writeXy(out, native[i]);
    PrimaryColours rgbw{};
    DxCtrlGetRGBWChromaticities(s, p, &rgbw);
    for (const colour* c : {&rgbw.red, &rgbw.green, &rgbw.blue, &rgbw.white})
        writeXy(out, *c);
    double maxCandela = 0;
    if (DxCtrlSupportedMaxCandela(s, p))
        DxCtrlGetMaxCandela(s, p, &maxCandela);
    out.writeDouble(maxCandela, 6);
    if (t.brightnessType == 0) {
        out.writeString("Max");
    } else if (t.brightnessType == 1) {
        out.writeString("Min");
    } else {
        char text[64];
        // The text has six decimals and a trailing line break, which "Max" and "Min" do not have:
        // 120 becomes 120.000000 and the break.
        std::snprintf(text, sizeof text, "%f\n", t.brightness);
        out.writeString(text);
    }
    out.writeDouble(data.measuredWhite.Y, 6);
    out.writeInt(request.deviceID());
    // All ten places are written even on a monitor without this counter, as zeros, which keeps the
    // following fields in position.
    int32_t usageEach[10] = {};
    if (DxCtrlFSSupportedUsageTimeEachBrightness(s, p))
        DxCtrlFSGetUsageTimeEachBrightness(s, p, usageEach);
    for (int32_t v : usageEach)
        out.writeInt(v);
    double candela = 0;
    int32_t second = 0;
    if (DxCtrlSupportedCandela(s, p))
        DxCtrlGetCandela(s, p, &candela, &second);
    out.writeDouble(candela, 6);
    uint16_t dimmer = 0;
    if (DxCtrlSupportedDimmerOut(s, p))
        DxCtrlGetDimmerOut(s, p, &dimmer);
    out.writeInt(dimmer);
    // Selectors 0x100 and 0 fill the same variable, so where a monitor supports both, the later
    // reading for 0 replaces the first. Selector 0xFE00 has its own field.
    double temperature = 0, otherTemperature = 0;
    if (DxCtrlSupportedTemperature(s, p, 0x100))
        DxCtrlGetTemperature(s, p, 0x100, &temperature);
    if (DxCtrlSupportedTemperature(s, p, 0))
        DxCtrlGetTemperature(s, p, 0, &temperature);
    if (DxCtrlSupportedTemperature(s, p, 0xFE00))
        DxCtrlGetTemperature(s, p, 0xFE00, &otherTemperature);
    out.writeDouble(temperature, 6);
    out.writeDouble(otherTemperature, 6);
    int32_t lighting = 0;
    if (DxCtrlSupportedBackLightLightingTime(s, p))
        DxCtrlGetBackLightLightingTime(s, p, &lighting);
    out.writeInt(lighting);
}
