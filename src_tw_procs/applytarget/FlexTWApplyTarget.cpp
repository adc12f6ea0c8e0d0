/*
 * Applies a calibration target to one monitor and reports the outcome in a single reply. The
 * request is first read and judged completely; only then does the run take the locks, switch
 * preset mode and flavour, reset emulation, write the monitor parameters and finally write the
 * profile. Failures travel either as an early Outcome or as an exception, and the command operator
 * turns both into the same three reply numbers. The reads follow the wire order, so moving one
 * shifts the meaning of those after it.
 */
#include "applytarget/FlexTWApplyTarget.h"

#include <cstdint>
#include <exception>
#include <string>

#include "MonitorParameter.h"
#include "TWResultCodes.h"
#include "applytarget/ApplyTargetProfile.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "footmark/footmark.h"
#include "monitor/MonitorLocks.h"
#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "profilekit/ProfileKit.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

struct Outcome {
    int32_t error = 0;
    int32_t profileResult = 0; // vora::kErrorInvalidArgument when the run ended before the profile step
    int32_t copyPort = 0;
};

// What the later steps would refuse, judged before any of them writes: the
// monitor takes a system gamma of 0 to 5 (or none), a built profile 0 to 5.
bool acceptable(const MonitorParameter& record, int32_t form)
{
    // The two conditions are separate: with the enable flag off, a gamma outside 0 to 5 passes in
    // the bytes form, but a built profile is refused for it either way.
    const int32_t gamma = record.hlgSystemGamma;
    const bool inRange = gamma >= 0 && gamma <= 5;
    if (record.hlgSystemGammaEnable && !inRange && gamma != DXC_HLG_NONE)
        return false;
    return (form & 0xFF) == 1 || inRange;
}

bool foldsContrast(const std::string& product) { return product == "RK111" || product == "RK114"; }

Outcome run(vora::FlexByteArray& args, const std::string& serial, const std::string& product, bool rewriteCurves)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    Outcome out;

    // Unused values must still be read, because the read moves the position on to the next field.
    args.readInt(); // not used
    const bool stopSelfCalibration = args.readInt() != 0;
    const bool allow10 = args.readInt() != 0;
    MonitorParameter record;
    if (!record.initWithBytes(args))
        return {static_cast<int32_t>(vora::kErrorInvalidArgument), static_cast<int32_t>(vora::kErrorInvalidArgument),
                0}; // a malformed record touches nothing
    const bool resetEmulation = args.readInt() != 0;
    const int32_t executionTime = args.readInt();
    args.readInt(); // not used
    const int32_t form = args.readInt();
    // The whole request is judged before the monitor is touched, so a refusal leaves nothing half written.
    if (!acceptable(record, form))
        return {static_cast<int32_t>(vora::kErrorInvalidArgument), static_cast<int32_t>(vora::kErrorInvalidArgument),
                0};
    // Built before any lock or monitor write, so a curve that throws here also leaves the monitor
    // as it was.
    const ApplyTargetProfile profileStep(args, form);
    // A request cut short anywhere touches nothing either.
    if (args.shortRead())
        return {static_cast<int32_t>(vora::kErrorInvalidArgument), static_cast<int32_t>(vora::kErrorInvalidArgument),
                0};
    // A negative gamma becomes a large unsigned value, which refused() rejects for built profiles.
    const uint32_t hlgValue = static_cast<uint32_t>(record.hlgSystemGamma);
    ApplyTargetProfile::Result refusal;
    if (profileStep.refused(hlgValue, refusal))
        return {refusal.error, refusal.profileResult, 0};

    if (DxCtrlSupportedSelfCalibration(s, p) == 1 || DxCtrlSupportedSelfCorrection(s, p) == 1) {
        DxCtrlSelfCalibrationState state = 0;
        // Without the stop flag, a running self-calibration ends the command before any lock is
        // taken; with it, the state is not even queried.
        if (!stopSelfCalibration) {
            DxCtrlGetSelfCalibrationState(s, p, &state);
            if (state == 1)
                throw dxerror_exception(TWCode::kSelfCalibrationRunning);
        }
        MonitorLocks::GetInstance()->LockSelfCalibration(s, p);
    }
    dxCheck(MonitorLocks::GetInstance()->LockOSD(s, p));

    DxCtrlPresetMode mode{7};
    TWMonitorGetPresetModeForApplyTarget(serial, product, allow10, &mode);
    DxCtrlPresetMode current{0};
    dxCheckRead(DxCtrlGetPresetMode(s, p, &current));
    // A monitor already in the wanted mode is spared both the switch and the wait after it.
    if (current.number != mode.number) {
        dxCheck(DxCtrlSetPresetMode(s, p, mode));
        twqz::clock::wait(1000);
    }

    if (DxCtrlSupportedFlavor(s, p)) {
        int32_t flavour = 0;
        // A failed flavour read skips the switch, and the result of the switch itself is not
        // checked, so neither ends the run.
        if (DxCtrlGetFlavor(s, p, &flavour) == 0 && flavour != DXC_FLAVOR_CALIBRATION) {
            DxCtrlSetFlavor(s, p, DXC_FLAVOR_CALIBRATION);
            twqz::clock::wait(3000);
        }
    }

    if (resetEmulation) {
        if (DxCtrlSupportedMediaEmu(s, p)) {
            // The resets run only when both flags are on. A monitor with media emulation never
            // reaches the 3D LUT test below, whatever its flags say.
            bool first = false, second = false;
            DxCtrlGetMediaEmuEnable(s, p, &first, &second);
            if (first && second) {
                dxCheck(DxCtrlReset(s, p, 4));
                twqz::clock::wait(100);
                dxCheck(DxCtrlReset(s, p, 5));
                twqz::clock::wait(200);
            }
        } else if (TWMonitor3DLUTIsChanged(serial, product)) {
            dxCheck(DxCtrlReset(s, p, 3));
            twqz::clock::wait(1000);
        }
    }

    // Moves the contrast into the gains before the record is sent: with contrast 80, a red gain of
    // 1.0 becomes 0.8 and contrast becomes 100. 0 is left out because it would wipe the gains, and
    // 100 would change nothing.
    if (foldsContrast(product) && record.contrast != 0 && record.contrast != 100) {
        const double scale = record.contrast / 100.0;
        record.redGain *= scale;
        record.greenGain *= scale;
        record.blueGain *= scale;
        record.contrast = 100;
    }

    // The mode is read again, so index 0 is selected under the mode that is current after the
    // switch; if the read fails, the selection is skipped.
    DxCtrlPresetMode selfMode{-1};
    if (DxCtrlGetPresetMode(s, p, &selfMode) == 0)
        DxCtrlSetSelfIndex(s, p, selfMode, 0);

    unsigned time = 0;
    DxCtrlGetCalibrationExecutionTime(s, p, &time);
    // Writes the time only when it differs. The read's result is ignored, with time starting at 0.
    if (time != static_cast<unsigned>(executionTime))
        dxCheck(DxCtrlSetCalibrationExecutionTime(s, p, static_cast<uint32_t>(executionTime)));

    dxCheck(TWMonitorSetMonitorParameter(serial, product, record));

    // A profile failure that comes back as a result does not undo the monitor settings or stop the
    // run; it goes into the reply, and the port step still follows.
    const ApplyTargetProfile::Result profile = profileStep.write(product, hlgValue, rewriteCurves);
    out.error = profile.error;
    out.profileResult = profile.profileResult;

    if (DxCtrlSupportedCalibrationDataCopy(s, p) == 1) {
        DxCtrlInputPort port = 0;
        dxCheckRead(DxCtrlGetInputPort(s, p, &port));
        // The unsigned subtraction checks both limits at once: ports 50 to 53 give 0 to 3 and so
        // 1, 54 gives 4 and so 0, and 49 wraps to a huge number and so 0.
        out.copyPort = static_cast<uint32_t>(port - 50) < 4 ? 1 : 0;
    }
    return out;
}

} // namespace

bool FlexTWApplyTarget::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    // Read outside the try block, because the reply needs both strings even when the run fails.
    const std::string serial = args.readString();
    const std::string product = args.readString();
    const bool rewriteCurves = args.readBool();

    Outcome out;
    try {
        out = run(args, serial, product, rewriteCurves);
    } catch (const dxerror_exception& e) {
        // Passes on the code carried by the exception; the port number goes back to 0, since
        // whatever run had gathered is lost.
        out = {static_cast<int32_t>(e.code), static_cast<int32_t>(vora::kErrorInvalidArgument), 0};
    } catch (IccProfError) {
        out = {static_cast<int32_t>(vora::kErrorGeneral), static_cast<int32_t>(vora::kErrorInvalidArgument), 0};
    } catch (const std::exception&) {
        // Any other failure inside still ends the command with its reply.
        out = {static_cast<int32_t>(vora::kErrorGeneral), static_cast<int32_t>(vora::kErrorInvalidArgument), 0};
    }

    cfootmark("Finish apply target");
    vora::FlexByteArray reply;
    reply.writeString(serial);
    reply.writeString(product);
    reply.writeInt(out.error);
    reply.writeInt(out.profileResult);
    reply.writeInt(out.copyPort);
    // The name includes serial and product, which ties the reply to one monitor.
    const std::string name = "FlexTWApplyTargetComplete" + serial + product;
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), reply.data(), static_cast<unsigned>(reply.size()));
    return false;
}
