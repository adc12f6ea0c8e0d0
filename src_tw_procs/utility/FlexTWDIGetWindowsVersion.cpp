/*
 * Answers with the status of GetWindowsVersion and its text. The call fills the text by reference,
 * so it must run before the text is written.
 */
#include "utility/FlexTWDIGetWindowsVersion.h"

#include <string>

#include "utility/TWUtilityFunctions.h"

bool FlexTWDIGetWindowsVersion::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    std::string text;
    vora::FlexByteArray reply;
    reply.writeInt(GetWindowsVersion(text));
    reply.writeString(text);
    SendUtilityReply(mediator, "ReturnFlexTWDIGetWindowsVersion", reply);
    return false;
}
