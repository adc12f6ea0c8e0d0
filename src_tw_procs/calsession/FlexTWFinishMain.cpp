/*
 * Handles the end of a calibration: reads the options, saves the monitor's state, copies
 * calibration data where wanted, then hands the same request to the target and correlation
 * writers. Each writer goes on reading where the last one stopped, so the order of calls is the
 * request's layout. Failures in the saving steps go into error, those the writers report into
 * targetResult, and the reply is sent in either case.
 */
#include "calsession/FlexTWFinishMain.h"

#include <cstdint>
#include <exception>
#include <string>

#include "calsession/CalibrationTargetWriters.h"
#include "dxc/DxCtrl.h"
#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// 1 when the target colour modes include the current input's self-calibration mode.
int32_t targetModeFlag(const char* s, const char* p)
{
    // Timing 0 from the supported schedule, or a monitor with neither version, gives the flag 0
    // without asking for any mode.
    int32_t kind = 0;
    if (DxCtrlSupportedSelfCalibrationSchedule(s, p) == 1) {
        DxCtrlSelfCalibrationSchedule schedule = {};
        DxCtrlGetSelfCalibrationSchedule(s, p, &schedule);
        kind = schedule.timing;
    } else if (DxCtrlSupportedSelfCalibrationScheduleV2(s, p) == 1) {
        DxCtrlSelfCalibrationScheduleV2 schedule = {};
        DxCtrlGetSelfCalibrationScheduleV2(s, p, &schedule);
        kind = schedule.timing;
    }
    if (kind == 0)
        return 0;
    unsigned mode = 0;
    int32_t modes = 0;
    if (dxIsFailure(TWMonitorGetSelfCalibrationModeFromCurrentInput(s, p, &mode)) ||
        dxReadFailed(DxCtrlGetSelfCalibrationTargetColorMode(s, p, &modes)))
        return 0;
    // Both are bit sets: target modes 6 with a current mode of 2 share a bit and give 1; a current
    // mode of 8 gives 0.
    return (static_cast<uint32_t>(modes) & mode) != 0 ? 1 : 0;
}

} // namespace

bool FlexTWFinishMain::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    const char* s = serial.c_str();
    const char* p = product.c_str();

    int32_t error = 0;
    int32_t targetResult = 0;
    int32_t flag = 0;
    try {
        const bool modes = DxCtrlSupportedMode(s, p) != 0;
        // The request holds this integer only for a monitor with colour modes; the test on the
        // left must come first, or the later fields would be read from the wrong place.
        const bool include = modes && args.readInt() != 0;
        const int32_t copy = args.readInt();
        const bool saveEmulation = args.readBool();
        const bool correlationMatrix = args.readBool();
        // A request cut short before its targets saves and changes nothing.
        if (args.shortRead())
            throw dxerror_exception(vora::kErrorInvalidArgument);
        if (modes) {
            bool changed = false;
            TWMonitorSetSelfCalibrationColorModeByCurrentInput(serial, product, include, changed);
        }

        dxCheck(DxCtrlSave(s, p, 0));
        if (saveEmulation) {
            if (DxCtrlSupportedMediaEmu(s, p)) {
                bool first = false;
                bool second = false;
                DxCtrlGetMediaEmuEnable(s, p, &first, &second);
                if (first)
                    dxCheck(DxCtrlSave(s, p, 3));
                if (second)
                    dxCheck(DxCtrlSave(s, p, 4));
            } else if (DxCtrlSupported3DLUT(s, p)) {
                // The 3D LUT is stored switched off, and is on again afterwards.
                dxCheck(DxCtrlEnable3DLUT(s, p, 0));
                dxCheck(DxCtrlSave(s, p, 2));
                dxCheck(DxCtrlEnable3DLUT(s, p, 1));
            }
        }
        if (copy == 1 && DxCtrlSupportedCalibrationDataCopy(s, p) == 1) {
            DxCtrlInputPort port = 0;
            dxCheckRead(DxCtrlGetInputPort(s, p, &port));
            // Ports 50 to 53 are not copied from; from port 40, say, the data goes to port 50.
            if (port < 50 || port > 53)
                dxCheck(DxCtrlCopyCalibrationData(s, p, port, 50));
        }

        if (DxCtrlSupportedSelfCalibration(s, p)) {
            // Fewer than two self indices take the single-record section, two or more the list.
            targetResult = DxCtrlGetSelfIndexCount(s, p) < 2 ? SetSelfCalibrationTarget(s, p, args)
                                                             : SetSelfCalibrationTarget2(s, p, args);
            // A failed target writer may have stopped inside its section, so the correlation
            // section is read only after a 0.
            if (targetResult == 0)
                targetResult =
                    correlationMatrix ? SetCorrelationMatrix(s, p, args) : SetCorrelationCorrection(s, p, args);
            flag = targetModeFlag(s, p);
        } else if (DxCtrlSupportedSelfCorrection(s, p)) {
            targetResult = SetSelfCorrectionTarget(s, p, args);
        }
    } catch (const dxerror_exception& e) {
        error = static_cast<int32_t>(e.code);
        flag = 0;
    } catch (const std::exception&) {
        // Whatever ended the steps is reported, not passed off as success.
        error = static_cast<int32_t>(vora::kErrorGeneral);
        flag = 0;
    }

    vora::FlexByteArray reply;
    reply.writeString(serial);
    reply.writeString(product);
    reply.writeInt(error);
    reply.writeInt(targetResult);
    reply.writeInt(flag);
    // The serial and product are part of the reply's name: 30000009 and RK108 give
    // FlexTWFinishMainComplete30000009RK108.
    const std::string name = "FlexTWFinishMainComplete" + serial + product;
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), reply.data(), reply.size());
    return false;
}
