/*
 * Reports a monitor's usage hours and, port by port, its signal resolution, signal information and
 * info frame. The support flags are read once before the loop, and a query the monitor does not
 * support gets an error code in place of its result. Each result goes out before its values, and
 * the values follow only when it is not negative, so a reader must test it to know what comes
 * next. Where the monitor has target selection, the loop switches it from port to port and the
 * earlier port is put back before the reply is sent.
 */
#include "caldata/FlexTWGetSignalInformation.h"

#include <vector>

#include "caldata/SelfCalDetail.h"
#include "dxc/DxCtrl.h"
#include "vora/ErrorCode.h"

namespace {
// Input ports a monitor may name; a larger count from the monitor is not trusted.
const unsigned kMaxPorts = 16;

} // namespace

bool FlexTWGetSignalInformation::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string serial = args.readString();
    const std::string product = args.readString();
    const char* s = serial.c_str();
    const char* p = product.c_str();
    // A truncated request reads no monitor: no usage time and no port, as for a monitor not reached.
    if (args.shortRead()) {
        vora::FlexByteArray reply;
        reply.writeInt(0);
        reply.writeInt(0);
        selfcaldetail::send(mediator, "ReturnFlexTWGetSignalInformation" + serial + product, reply);
        return false;
    }

    DxCtrlUsageTime usage = {};
    // The structure starts zeroed, so hours stays 0 if the call fills in nothing.
    DxCtrlGetUsageTime(s, p, &usage);

    unsigned n = DxCtrlGetInputPortCount(s, p);
    // A reported count of 40 is cut to 16 here, before it sizes the vector.
    if (n > kMaxPorts)
        n = kMaxPorts;
    std::vector<DxCtrlInputPort> ports(n, 0);
    // Clearing on failure keeps the port count in the reply equal to the number of port blocks
    // written.
    if (n == 0 || DxCtrlGetInputPorts(s, p, ports.data(), static_cast<int>(n)) < 0)
        ports.clear();

    const bool selection = DxCtrlSupportedTargetSelection(s, p) != 0;
    // Read before the loop, which overwrites the monitor's selection with each port in turn.
    DxCtrlInputPort remembered = 0;
    if (selection)
        DxCtrlGetTargetSelectionInputPort(s, p, &remembered);
    const bool resolutionSupported = DxCtrlSupportedSignalResolution(s, p) != 0;
    const bool informationSupported = DxCtrlSupportedSignalInformation(s, p) != 0;
    const bool frameSupported = DxCtrlSupportedSignalInfoFrame(s, p) != 0;

    vora::FlexByteArray reply;
    reply.writeInt(static_cast<int32_t>(usage.hours));
    reply.writeInt(static_cast<int32_t>(ports.size()));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const int index = static_cast<int>(i);
        // The selection must come before the queries: the info frame call takes no port index,
        // unlike the two calls before it.
        if (selection)
            DxCtrlSetTargetSelectionInputPort(s, p, ports[i]);
        reply.writeInt(ports[i]);

        int32_t width = 0;
        int32_t height = 0;
        const int32_t resolution = resolutionSupported ? DxCtrlGetSignalResolution(s, p, index, &width, &height)
                                                       : static_cast<int32_t>(vora::kErrorInvalidConnection);
        reply.writeInt(resolution);
        if (resolution >= 0) {
            reply.writeInt(width);
            reply.writeInt(height);
        }

        DxCtrlSignalInformation information = {};
        const int32_t infoResult = informationSupported ? DxCtrlGetSignalInformation(s, p, index, &information)
                                                        : static_cast<int32_t>(vora::kErrorInvalidConnection);
        reply.writeInt(infoResult);
        if (infoResult >= 0)
            reply.writeDouble(information.value20, 6);

        DxCtrlSignalInfoFrame frame = {};
        const int32_t frameResult = frameSupported ? DxCtrlGetSignalInfoFrame(s, p, &frame)
                                                   : static_cast<int32_t>(vora::kErrorInvalidConnection);
        // Signal information that marks the info frame meaningless overrides three of its fields.
        if (infoResult >= 0 && information.infoFrameInvalid == 1) {
            frame.inputRange = -1;
            frame.bitDepth = -1;
            frame.field12 = -1;
        }
        reply.writeInt(frameResult);
        if (frameResult >= 0) {
            reply.writeInt(frame.bitDepth);
            reply.writeInt(frame.field12);
            reply.writeInt(frame.field16);
            reply.writeInt(frame.inputRange);
            reply.writeInt(frame.eotf);
        }
    }
    if (selection)
        DxCtrlSetTargetSelectionInputPort(s, p, remembered);
    selfcaldetail::send(mediator, "ReturnFlexTWGetSignalInformation" + serial + product, reply);
    return false;
}
