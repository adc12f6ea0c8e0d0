/*
 * Reads serial and product, resets the monitor's 3D LUT and replies with a single code, either the
 * library's own or the invalid-argument error.
 */
#include "profemu/FlexTWProfEmu3DReset.h"

#include <climits>
#include <string>

#include "dxc/DxCtrl.h"
#include "ovframe/OVFrame.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

bool FlexTWProfEmu3DReset::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    // A length beyond the unsigned range is read as an empty request, so it ends in the
    // invalid-argument reply.
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    // A request that came up short resets nothing.
    const int32_t code = args.shortRead() ? static_cast<int32_t>(vora::kErrorInvalidArgument)
                                          : DxCtrlReset(serial.c_str(), product.c_str(), DXC_RESET_3DLUT);
    vora::FlexByteArray reply;
    reply.writeInt(code);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWProfEmu3DReset", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    return false;
}
