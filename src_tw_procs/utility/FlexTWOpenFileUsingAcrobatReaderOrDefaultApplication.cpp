#include "utility/FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication.h"

#include "utility/TWUtilityFunctions.h"

bool FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication::operator()(void* mediator, const unsigned char* data,
                                                                      unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    args.readString(); // nothing is opened on this platform
    // The command has no failure reply: a truncated request is not answered.
    if (args.shortRead())
        return false;
    vora::FlexByteArray reply;
    reply.writeInt(0);
    SendUtilityReply(mediator, "ReturnFlexTWOpenFileUsingAcrobatReaderOrDefaultApplication", reply);
    return false;
}
