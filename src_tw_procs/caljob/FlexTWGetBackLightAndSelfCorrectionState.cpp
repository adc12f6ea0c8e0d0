#include "caljob/FlexTWGetBackLightAndSelfCorrectionState.h"

#include <cstdint>
#include <string>

#include "dxc/DxCtrl.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWGetBackLightAndSelfCorrectionState::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    int32_t flag = 0;
    int32_t time = 65535;
    try {
        vora::FlexByteArray args(data, static_cast<unsigned>(len));
        const std::string serial = args.readString();
        const std::string product = args.readString();
        const char* s = serial.c_str();
        const char* p = product.c_str();
        // A truncated request reads no monitor: the answer of one that cannot be read.
        if (!args.shortRead()) {
            DxCtrlGetBackLightLightingTime(s, p, &time);
            if (DxCtrlSupportedSelfCorrection(s, p) == 1) {
                DxCtrlSelfCalibrationSchedule schedule{};
                DxCtrlGetSelfCalibrationSchedule(s, p, &schedule);
                flag = schedule.timing != 0 ? 1 : 0;
            }
        }
    } catch (const std::exception&) {
        // The front end always gets its answer: no self-correction, the time as far as it was read.
        flag = 0;
    }
    vora::FlexByteArray out;
    out.writeInt(flag);
    out.writeInt(time);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWGetBackLightAndSelfCorrectionState", out.data(),
                                      static_cast<unsigned>(out.size()));
    return 0;
}
