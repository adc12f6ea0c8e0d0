/*
 * Queries one monitor through the control library and packs the answers into a single positional
 * reply. The fields carry no tags, so the front end has to read them in exactly the order written
 * here; two parts, the HDR list and the VGD string, are present only when the value before them
 * says so. The request's serial and product are echoed in the body and also form part of the
 * reply's name.
 */
#include "session/FlexTWGetMonitorCapEx.h"

#include <cstdint>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

namespace {

int asFlag(int supported) { return supported ? 1 : 0; }

} // namespace

bool FlexTWGetMonitorCapEx::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string serialText = args.readString();
    const std::string productText = args.readString();
    // The command has no failure reply: a truncated request reads no monitor and is not answered.
    if (args.shortRead())
        return false;
    // These point into the two strings above, which must stay alive and unchanged until the last
    // query.
    const char* s = serialText.c_str();
    const char* p = productText.c_str();

    vora::FlexByteArray body;
    body.writeString(serialText);
    body.writeString(productText);
    body.writeInt(asFlag(DxCtrlSupportedFlatfieldPriority(s, p)));
    body.writeInt(asFlag(DxCtrlSupportedKeyLockSetting(s, p)));
    body.writeInt(asFlag(DxCtrlSupportedMaxCandela(s, p)));

    // Self-calibration counts only with more than one index; otherwise self-correction decides. A
    // monitor with one index and no self-correction gives 0.
    int selfCalibration;
    if (DxCtrlSupportedSelfCalibration(s, p) && DxCtrlGetSelfIndexCount(s, p) > 1)
        selfCalibration = 1;
    else
        selfCalibration = asFlag(DxCtrlSupportedSelfCorrection(s, p));
    body.writeInt(selfCalibration);

    // A failed query reports 60 rather than leaving the field out, which would shift those after
    // it.
    uint32_t agingTime = 0;
    if (DxCtrlGetSelfCalibrationAgingTime(s, p, &agingTime) != 0)
        agingTime = 60;
    body.writeInt(static_cast<int>(agingTime));

    body.writeInt(asFlag(DxCtrlSupportedMediaEmu(s, p)));
    body.writeInt(DxCtrlGetMediaEmuCount(s, p));
    body.writeInt(asFlag(DxCtrlSupportedMode(s, p)));
    body.writeInt(asFlag(DxCtrlSupportedSelfCalibrationSchedule(s, p)));
    body.writeInt(asFlag(DxCtrlSupportedSelfCalibrationScheduleV2(s, p)));
    body.writeInt(asFlag(DxCtrlSupportedCalibrationAlertTime(s, p)));

    double maximum = 0, minimum = 0, third = 0;
    bool candela = false;
    if (DxCtrlSupportedCandela(s, p)) {
        DxCtrlGetCandelaParam(s, p, &maximum, &minimum, &third);
        candela = true;
    }
    bool hdr = false;
    std::vector<double> range;
    // With HDR the two maxima swap places: for a candela maximum of 350 and a list of 300, 600,
    // 1000, the maximum field carries 1000 and 350 follows the list. If reading the list fails,
    // 350 stays in the maximum field.
    double standardMaximum = 0;
    if (DxCtrlSupportedCandelaOSDRangeHDR(s, p)) {
        const int n = DxCtrlGetCandelaOSDRangeHDRCount(s, p);
        // An empty list has no last value to stand for the maximum: no HDR range.
        if (n > 0) {
            range.assign(static_cast<size_t>(n), 0.0);
            if (DxCtrlGetCandelaOSDRangeHDR(s, p, range.data(), n) == 0) {
                hdr = true;
                standardMaximum = maximum;
                maximum = range.back();
            }
        }
    }
    body.writeBool(candela);
    body.writeInt(static_cast<int>(maximum));
    body.writeInt(static_cast<int>(minimum));
    body.writeInt(static_cast<int>(third));
    body.writeBool(hdr);
    // The count precedes the values so that the reader knows where the list ends.
    if (hdr) {
        body.writeInt(static_cast<int>(range.size()));
        for (double v : range)
            body.writeInt(static_cast<int>(v));
        body.writeInt(static_cast<int>(standardMaximum));
    }

    std::string vgd;
    const int32_t vgdResult = TWMonitorGetVGDDataString(serialText, productText, vgd);
    body.writeInt(vgdResult);
    if (vgdResult == 0)
        body.writeString(vgd);

    body.writeBool(DxCtrlSupportedLUT10bit(s, p) != 0);
    // True needs both a successful query and a depth of exactly 10.
    int32_t depth = -1;
    body.writeBool(DxCtrlGetColorPatchBitDepth(s, p, &depth) == 0 && depth == 10);
    DxCtrlInputPort port = 0;
    DxCtrlGetInputPort(s, p, &port);
    body.writeInt(port);
    body.writeBool(DxCtrlSupportedSignalInfoFrame(s, p) != 0);
    body.writeBool(DxCtrlSupportedSelfCalibrationV5(s, p) != 0);

    const std::string name = "ReturnFlexTWGetMonitorCapEx" + serialText + productText;
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), body.data(), static_cast<unsigned>(body.size()));
    return false;
}
