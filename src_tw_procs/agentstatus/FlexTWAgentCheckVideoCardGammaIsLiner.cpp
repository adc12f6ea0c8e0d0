#include "agentstatus/FlexTWAgentCheckVideoCardGammaIsLiner.h"

#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWAgentCheckVideoCardGammaIsLiner::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    vora::FlexByteArray reply;
    while (args.bytesAvailable() > 0) {
        const std::string serial = args.readString();
        const std::string product = args.readString();
        args.readInt(); // the preset value: every listed display is checked, whatever its mode
        const std::string screen = args.readString();

        char deviceName[256] = {};
        if (!OVFrameScreenGetDeviceName(screen.c_str(), deviceName))
            continue;
        if (!IsVideoCardGammaLinear(deviceName)) {
            reply.writeString(serial);
            reply.writeString(product);
        }
    }
    AgentSendListReply(mediator, "ReturnFlexTWAgentCheckVideoCardGammaIsLiner", reply);
    return false;
}
