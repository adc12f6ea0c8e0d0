#include "session/FlexTWStopSelfCalibration.h"

#include <string>

#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "ovframe/OVFrame.h"
#include "twbase/dxerror_exception.h"
#include "vora/FlexByteArray.h"

bool FlexTWStopSelfCalibration::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    // The command has no failure reply: a truncated request stops nothing and is not answered.
    if (args.shortRead())
        return false;

    DxCtrlSelfCalibrationState state = 0;
    if (dxReadFailed(DxCtrlGetSelfCalibrationState(serial.c_str(), product.c_str(), &state)))
        state = 0;
    if (state == 1) {
        DxCtrlSetSelfCalibrationState(serial.c_str(), product.c_str(), 0);
        twqz::clock::wait(10000); // the monitor winds its run down
    }
    const std::string name = "ReturnFlexTWStopSelfCalibration" + serial + product;
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), nullptr, 0);
    return false;
}
