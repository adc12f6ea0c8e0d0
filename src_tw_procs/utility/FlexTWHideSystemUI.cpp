#include "utility/FlexTWHideSystemUI.h"

#include "utility/TWUtilityFunctions.h"
#include "vora/OSUtilities.h"

bool FlexTWHideSystemUI::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    if (args.readBool())
        vora::HideSystemUI();
    else
        vora::RestoreSystemUI();
    SendUtilityReply(mediator, "ReturnFlexTWHideSystemUI", vora::FlexByteArray());
    return false;
}
