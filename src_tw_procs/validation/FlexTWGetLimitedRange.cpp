/*
 * Answers one request with two readings of a monitor, each preceded by its result code. The reply
 * varies in length: a negative first code ends it, and the extension follows only a second code
 * that is not negative.
 */
#include "validation/FlexTWGetLimitedRange.h"

#include <climits>
#include <string>

#include "dxc/DxCtrl.h"
#include "dxc/DxcResultCodes.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

namespace {

// What the front end is told for a reading the monitor does not offer.
const int32_t kUnsupported = DXC_E_INVALID_CONNECTION;

} // namespace

bool FlexTWGetLimitedRange::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    // A length that does not fit in unsigned is treated as 0 rather than cut to its low bits.
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    vora::FlexByteArray out;
    if (args.shortRead()) {
        out.writeInt(kUnsupported);
    } else {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        DxCtrlSignalInfoFrame info{};
        const int32_t r1 = DxCtrlSupportedSignalInfoFrame(s, p) ? DxCtrlGetSignalInfoFrame(s, p, &info) : kUnsupported;
        out.writeInt(r1);
        if (r1 >= 0) {
            out.writeInt(info.inputRange);
            DxCtrlRangeExtension extension = 0;
            const int32_t r2 =
                DxCtrlSupportedRangeExtension(s, p) ? DxCtrlGetRangeExtension(s, p, &extension) : kUnsupported;
            // With both codes 0 the reply holds four values: 0, the range, 0, the extension; with
            // a negative r2 it holds three.
            out.writeInt(r2);
            if (r2 >= 0)
                out.writeInt(extension);
        }
    }
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWGetLimitedRange", out.data(),
                                      static_cast<unsigned>(out.size()));
    return false;
}
