/*
 * Any int but 0 turns the login item on. A truncated request changes nothing, and no reply is
 * sent.
 */
#include "utility/FlexTWSetLoginItem.h"

#include "platform/TWUtilsMac.h"
#include "vora/FlexByteArray.h"

bool FlexTWSetLoginItem::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)mediator;
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const bool enable = args.readInt() != 0;
    if (!args.shortRead())
        TW_SetLoginItem(enable);
    return false;
}
