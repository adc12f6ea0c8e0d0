/*
 * Applies the choices made in the main window and answers with the monitor's state. The arguments
 * are read first, in a layout that depends on what the monitor supports; the writes then run
 * inside request.run(), where the first failure ends the sequence but leaves earlier writes in
 * place. The reply is built whatever the outcome, from locals that keep their defaults for steps
 * not reached, and the self-calibration target is released whether or not the sequence got that
 * far.
 */
#include "TintwiseDI/FlexTWDICloseMainWindow.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "RequestArgs.h"
#include "TintwiseDI/CorrelationInfo.h"
#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/MonitorKind.h"
#include "TintwiseDI/SelfTarget.h"
#include "TintwiseDI/SystemChromaticity.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "dxc/DxCtrl.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace {

// More colour modes than any monitor has.
constexpr std::size_t kMaxModes = 256;
constexpr int kKeys = 4;

// What the monitor counts about its use, gathered after the choices went in, whatever their outcome.
void writeUsage(const char* s, const char* p, vora::FlexByteArray& reply)
{
    // A monitor without colour modes is not asked for its flavour, so the comparisons below see 0.
    int32_t flavour = 0;
    if (TintwiseDIUtil::isColourModeMonitor(s, p))
        DxCtrlGetFlavor(s, p, &flavour);
    reply.writeBool(flavour == DXC_FLAVOR_STANDARD);
    DxCtrlUsageTime usage{};
    DxCtrlGetUsageTime(s, p, &usage);
    reply.writeInt(static_cast<int32_t>(usage.hours));
    const bool pushCounts = DxCtrlSupportedKeyPushCount(s, p) != 0;
    for (int key = 0; key < kKeys; ++key) {
        // Reset for each key, so the reply holds kKeys counts even when the monitor keeps none:
        // zeros fill the places.
        int32_t count = 0;
        if (pushCounts)
            DxCtrlGetKeyPushCount(s, p, key, &count);
        reply.writeInt(count);
    }
    int32_t powerSave = 0;
    if (DxCtrlSupportedPowerSaveTime(s, p))
        DxCtrlGetPowerSaveTime(s, p, &powerSave);
    reply.writeInt(powerSave);
    // The reply ends here for other flavours; the flag written first tells the reader whether the
    // four values below follow.
    if (flavour != DXC_FLAVOR_STANDARD)
        return;
    double candela = 0.0;
    if (DxCtrlSupportedCandela(s, p))
        DxCtrlGetCandela(s, p, &candela, nullptr);
    int32_t temperature = 0, gamma = 0, gamut = 0;
    if (DxCtrlSupportedColorTemperatureIndex(s, p))
        DxCtrlGetColorTemperatureIndex(s, p, &temperature);
    if (DxCtrlSupportedGammaIndex(s, p))
        DxCtrlGetGammaIndex(s, p, &gamma);
    if (DxCtrlSupportedGamutIndex(s, p))
        DxCtrlGetGamutIndex(s, p, &gamut);
    reply.writeDouble(candela, 6);
    reply.writeInt(temperature);
    reply.writeInt(gamma);
    reply.writeInt(gamut);
}

} // namespace

bool FlexTWDICloseMainWindow::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDICloseMainWindow", data, len);
    const std::string& serial = request.serial();
    const std::string& product = request.product();
    const char* s = request.s();
    const char* p = request.p();
    vora::FlexByteArray& args = request.args();

    const int32_t index = args.readInt();
    const int32_t count = args.readInt();
    std::vector<bool> available;
    // A refused count reads no flags and none of the later arguments, and the sequence below then
    // writes nothing.
    bool whole = countFits(args, count, 1, kMaxModes);
    for (int32_t i = 0; whole && i < count; ++i)
        available.push_back(args.readBool());
    SelfTarget target(serial, product);
    int32_t targetFailure = 0;
    // Stays -1 when the target does not read, but dxCheck(targetFailure) then stops the sequence
    // before it is used.
    int32_t standardMode = -1;
    CorrelationInfo chosen;
    bool useMatrix = false;
    // This part is read outside run(), so its failure is kept as a code and raised later, in its
    // turn.
    if (whole && TintwiseDIUtil::hasSelfCalibration(s, p)) {
        try {
            target.readFromBytes(args);
            standardMode = args.readInt();
        } catch (const dxerror_exception& e) {
            // The value after a target that did not read is not read; the target goes nowhere.
            targetFailure = static_cast<int32_t>(e.code);
        } catch (const std::logic_error&) {
            targetFailure = static_cast<int32_t>(vora::kErrorInvalidArgument);
        }
    }
    // These arguments come only for a monitor that supports this, so the same test guards the
    // read, the write and the reply.
    if (whole && DxCtrlSupportedSelfCalibration(s, p)) {
        chosen.readFromBytes(args);
        useMatrix = args.readBool();
    }

    CorrelationInfo reported;
    DxCtrlKeyLockState keyLock = 0;
    SystemChromaticity chromaticity;
    bool released = false;
    const int32_t code = request.run([&] {
        if (!whole)
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
        // Goes in before the target's failure is raised: a target that did not read holds back the
        // availabilities only if the arguments came up short.
        dxCheck(TintwiseDIUtil::SetColorModeAvailabilities(serial, product, available));
        if (TintwiseDIUtil::hasSelfCalibration(s, p)) {
            // Part of a target list is never written in place of the whole.
            dxCheck(targetFailure);
            dxCheck(TintwiseDIUtil::SetSelfTarget(serial, product, target));
            // Set before the call: if Release() throws, its code goes into the reply and it is not
            // called a second time below.
            released = true;
            target.Release();
        }
        if (DxCtrlSupportedSelfCalibration(s, p)) {
            dxCheck(useMatrix ? TintwiseDIUtil::SetCorrelationMatrixInfo(serial, product, chosen.referenceSensorID,
                                                                         chosen.referenceSensorSerial, &reported)
                              : TintwiseDIUtil::SetCorrelationInfo(serial, product, chosen.referenceSensorID,
                                                                   chosen.referenceSensorSerial, &reported));
        }
        if (TintwiseDIUtil::hasSelfCalibration(s, p))
            dxCheck(TintwiseDIUtil::SetStandardModeCalibration(serial, product, static_cast<uint32_t>(standardMode)));
        // Both reads come before the mode switch, so the chromaticities are those in force until
        // then.
        dxCheck(DxCtrlGetKeyLockState(s, p, &keyLock));
        dxCheck(chromaticity.read(s, p));
        // Comes last, so a failure in any step above leaves this switch undone.
        dxCheck(TintwiseDIUtil::SetColorModeIndex(serial, product, static_cast<unsigned>(index), true));
        return 0;
    });
    // Also covers arguments refused before the sequence began.
    if (!released) {
        try {
            target.Release();
        } catch (const dxerror_exception&) {
            // The reply keeps the code of the step that stopped the sequence.
        }
    }
    vora::FlexByteArray& reply = request.reply();
    reply.writeInt(code);
    reply.writeInt(keyLock);
    chromaticity.writeTo(reply);
    if (DxCtrlSupportedSelfCalibration(s, p))
        reported.writeToBytes(&reply);
    writeUsage(s, p, reply);
    request.send(mediator);
    return false;
}
