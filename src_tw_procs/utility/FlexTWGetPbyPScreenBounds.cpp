/*
 * Answers with the picture-by-picture status of one monitor, then its rectangle as x, y, width and
 * height. The rectangle is sent whatever the status is.
 */
#include "utility/FlexTWGetPbyPScreenBounds.h"

#include <string>

#include "utility/TWUtilityFunctions.h"

bool FlexTWGetPbyPScreenBounds::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    // The command has no failure reply: a truncated request is not answered.
    if (args.shortRead())
        return false;
    // Zeroed first, so a lookup that leaves the rectangle alone is answered with four zeros, not
    // with stray memory.
    OVFrameScreenBounds bounds{0, 0, 0, 0};
    const int status = GetPbyPScreenBounds(serial.c_str(), product.c_str(), &bounds);
    vora::FlexByteArray reply;
    reply.writeInt(status);
    reply.writeInt(bounds.x);
    reply.writeInt(bounds.y);
    reply.writeInt(bounds.width);
    reply.writeInt(bounds.height);
    SendUtilityReply(mediator, "ReturnFlexTWGetPbyPScreenBounds", reply);
    return false;
}
