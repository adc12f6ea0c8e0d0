/*
 * Answers with a fixed int 0, the text for the displays and the text for the machine, in that
 * order.
 */
#include "utility/FlexTWDIGetDisplayConstitution.h"

#include <string>

#include "utility/TWDisplayInfo.h"
#include "utility/TWUtilityFunctions.h"

bool FlexTWDIGetDisplayConstitution::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    const std::string displays = GetDisplaysInfoString(TW_GetDisplaysInfo());
    // The middle slot stays blank: product P and card G give "[P], ,[G]", and "[], ,[]" when
    // neither is found.
    const std::string machine = "[" + TW_GetPCProduct() + "]" + "," + " ," + "[" + TW_GetGraphicsCardInfo() + "]";
    vora::FlexByteArray reply;
    reply.writeInt(0);
    reply.writeString(displays);
    reply.writeString(machine);
    SendUtilityReply(mediator, "ReturnFlexTWDIGetDisplayConstitution", reply);
    return false;
}
