/*
 * Answers a list request with the serial and product of each display whose video-card gamma is not
 * linear. The request is read whole first; each entry's screen name is then resolved to a device
 * name, and that device is tested. The reply goes out even when it is empty.
 */
#include "agentstatus/FlexTWAgentCheckVideoCardGammaIsLiner.h"

#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWAgentCheckVideoCardGammaIsLiner::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    vora::FlexByteArray reply;
    const auto entries = AgentReadEntries<std::string>(args, [](vora::FlexByteArray& a) {
        a.readInt(); // the preset value: every listed display is checked, whatever its mode
        return a.readString();
    });
    for (const auto& e : entries) {
        const std::string& serial = e.serial;
        const std::string& product = e.product;
        const std::string& screen = e.rest;

        // A screen that gives no device name is skipped without a report, so a monitor absent from
        // the reply has not necessarily been tested.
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
