#include "utility/FlexTWHideSystemUI.h"

#include "utility/TWUtilityFunctions.h"
#include "vora/OSUtilities.h"

bool FlexTWHideSystemUI::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const bool hide = args.readBool();
    // The command has no failure reply: a truncated request changes nothing and is not answered.
    if (args.shortRead())
        return false;
    if (hide)
        vora::HideSystemUI();
    else
        vora::RestoreSystemUI();
    SendUtilityReply(mediator, "ReturnFlexTWHideSystemUI", vora::FlexByteArray());
    return false;
}
