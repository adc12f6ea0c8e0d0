/*
 * Rolls back the monitor named by serial and product directly through DxCtrl, without any job, and
 * answers with two result codes.
 */
#include "gamutupdate/FlexTWGamutUpdateRollback.h"

#include <string>

#include "dxc/DxCtrl.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWGamutUpdateRollback::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    const char* s = serial.c_str();
    const char* p = product.c_str();
    // The command has no failure reply: a truncated request rolls nothing back and is not answered.
    if (args.shortRead())
        return 0;

    // A feature the monitor does not support is reported as 0 and its rollback is not called.
    const int32_t chromaticity =
        DxCtrlSupportedSystemChromaticity(s, p) == 1 ? DxCtrlRollbackSystemChromaticity(s, p, 0) : 0;
    const int32_t maxCandela = DxCtrlSupportedMaxCandela(s, p) == 1 ? DxCtrlRollbackMaxCandela(s, p) : 0;
    if (DxCtrlSupportedStandardModeSelfCorrectionTargetFactory(s, p)) {
        DxCtrlSelfCorrectionTarget factory{};
        if (DxCtrlGetStandardModeSelfCorrectionTargetFactory(s, p, &factory) >= 0) {
            // The target is replaced only after the factory one was read, so a failed read leaves
            // both the index and the target as they were.
            DxCtrlSetSelfTargetIndex(s, p, -1);
            DxCtrlSetSelfCorrectionTarget(s, p, factory);
        }
    }
    vora::FlexByteArray out;
    out.writeInt(chromaticity);
    out.writeInt(maxCandela);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnTWGamutUpdateRollback", out.data(),
                                      static_cast<unsigned>(out.size()));
    return 0;
}
