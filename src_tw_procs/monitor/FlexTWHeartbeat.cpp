/*
 * Decodes one request, applies it to the monitors through MonitorLocks and sends back a result
 * code. The serial, product and four request values are read in a fixed order, which the sender
 * must match. Keys, glimmer sense and flatfield concern the named monitor, while the
 * self-calibration value goes to each monitor the library lists. An exception from a step skips
 * the later steps, and its code becomes the reply.
 */
#include "monitor/FlexTWHeartbeat.h"

#include <cstring>
#include <string>

#include "dxc/DxCtrl.h"
#include "monitor/MonitorLocks.h"
#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/OSUtilities.h"

namespace {

// On takes a function out of use (keys locked, glimmer sense disabled) and off gives it back.
// Backup is honoured only for keys and glimmer sense; any other value leaves the function alone.
enum { kRequestOn = 1, kRequestOff = 2, kRequestBackup = 10 };

void heartbeat(const std::string& serial, const std::string& product, int osd, int selfCalibration, int glimmerSense,
               int flatfield)
{
    MonitorLocks* locks = MonitorLocks::GetInstance();
    const char* s = serial.c_str();
    const char* p = product.c_str();
    // Without a product the named monitor's keys and glimmer sense are skipped, but the loop over
    // all monitors still runs.
    if (!product.empty()) {
        if (DxCtrlSupportedGlimmerSense(s, p)) {
            if (glimmerSense == kRequestOn)
                dxCheck(locks->DisableGlimmerSense(s, p));
            else if (glimmerSense == kRequestOff)
                dxCheck(locks->RestoreGlimmerSense(s, p));
            else if (glimmerSense == kRequestBackup)
                dxCheck(locks->BackupGlimmerSenseState(s, p));
        }
        if (osd == kRequestBackup)
            dxCheck(locks->BackupOSDLockState(s, p));
        else if (osd == kRequestOff)
            dxCheck(locks->UnlockOSD(s, p));
        else if (osd == kRequestOn)
            dxCheck(locks->LockOSD(s, p));
    }

    // Every monitor the library knows: self-calibration held or released, and
    // the indicator of the others following their key lock.
    char each[9];
    // The library call gets no buffer lengths, so these sizes must hold whatever it writes,
    // terminator included.
    char eachProduct[17];
    std::memset(each, 0, sizeof each);
    std::memset(eachProduct, 0, sizeof eachProduct);
    // The first index that does not answer 0 ends the list.
    for (int i = 0; DxCtrlGetSerialProduct(i, each, eachProduct) == 0; ++i) {
        // Support for either function is enough. Such a monitor never reaches the indicator
        // branch, even when the request value is neither on nor off.
        if (DxCtrlSupportedSelfCalibration(each, eachProduct) == 1 ||
            DxCtrlSupportedSelfCorrection(each, eachProduct) == 1) {
            if (selfCalibration == kRequestOff)
                dxCheck(locks->UnlockSelfCalibration(each, eachProduct));
            else if (selfCalibration == kRequestOn)
                dxCheck(locks->LockSelfCalibration(each, eachProduct));
        } else {
            DxCtrlKeyLockState state = 0;
            dxCheckRead(DxCtrlGetKeyLockState(each, eachProduct, &state));
            dxCheck(DxCtrlHideIndicatorOSD(each, eachProduct, state));
        }
    }

    // Comes last and is tied to the named monitor again, so a failure on any listed monitor that
    // throws leaves this compensation untouched.
    if (DxCtrlSupportedFlatfieldTCStatus(s, p) && TWMonitorNeedsFlatfieldTCOffAtLaunch(serial, product)) {
        if (flatfield == kRequestOn)
            dxCheck(locks->DisableFlatfieldTemperatureCompensation(s, p));
        else if (flatfield == kRequestOff)
            dxCheck(locks->EnableFlatfieldTemperatureCompensation(s, p));
    }
}

} // namespace

bool FlexTWHeartbeat::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    std::string serial = args.readString();
    std::string product = args.readString();
    int osd = args.readInt();
    int selfCalibration = args.readInt();
    int glimmerSense = args.readInt();
    int flatfield = args.readInt();

    // Runs before the request is checked, so even a truncated heartbeat resets the idle timer.
    vora::ResetSystemIdleTimer();
    // A run through every step answers the general code, as front ends expect.
    uint32_t code = vora::kErrorGeneral;
    try {
        // A truncated request changes no monitor.
        if (args.shortRead())
            code = vora::kErrorInvalidArgument;
        else
            heartbeat(serial, product, osd, selfCalibration, glimmerSense, flatfield);
    } catch (const dxerror_exception& e) {
        code = e.code;
    }

    vora::FlexByteArray reply;
    reply.writeInt(static_cast<int>(code));
    OVFrameFlexMediatorSendBytesAsync(mediator, "FlexTWHeartbeatComplete", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    return false;
}
