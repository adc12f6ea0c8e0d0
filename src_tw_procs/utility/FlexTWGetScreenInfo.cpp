#include "utility/FlexTWGetScreenInfo.h"

#include <algorithm>
#include <string>

#include "dxc/DxCtrl.h"
#include "ovframe/OVFrame.h"
#include "utility/TWUtilityFunctions.h"

bool FlexTWGetScreenInfo::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    args.readString(); // not used
    // The command has no failure reply: a truncated request is not answered.
    if (args.shortRead())
        return false;

    int nativeWidth = 0, nativeHeight = 0;
    OVFrameScreenGetNativeResolutionFromName(serial.c_str(), nullptr, &nativeWidth, &nativeHeight);
    unsigned monitorWidth = 0, monitorHeight = 0;
    DxCtrlGetNativeResolution(serial.c_str(), product.c_str(), &monitorWidth, &monitorHeight);
    // A screen that reports less than the panel (or nothing) gives way to the monitor's own size.
    if (std::max(static_cast<unsigned>(nativeWidth), static_cast<unsigned>(nativeHeight)) <
        std::max(monitorWidth, monitorHeight)) {
        nativeWidth = static_cast<int>(monitorWidth);
        nativeHeight = static_cast<int>(monitorHeight);
    }
    int renderingWidth = 0, renderingHeight = 0;
    OVFrameScreenGetRenderingSizeFromName(serial.c_str(), product.c_str(), &renderingWidth, &renderingHeight);
    int32_t signalMode = 2;
    DxCtrlGetInputSignalMode(serial.c_str(), product.c_str(), &signalMode);
    const int status = GetPbyPStatus(serial.c_str(), product.c_str());

    vora::FlexByteArray reply;
    reply.writeString(serial);
    reply.writeString(product);
    reply.writeInt(nativeWidth);
    reply.writeInt(nativeHeight);
    reply.writeInt(renderingWidth);
    reply.writeInt(renderingHeight);
    reply.writeInt(status);
    reply.writeByte(signalMode == 0 ? 1 : 0);
    // Two values the layout keeps and nothing computes.
    reply.writeDouble(0.0, 6);
    reply.writeDouble(0.0, 6);
    SendUtilityReply(mediator, "ReturnFlexTWGetScreenInfo" + serial + product, reply);
    return false;
}
