/*
 * Gives the shared lock back and replies 0 whatever came of it, ignoring the arguments.
 */
#include "netagent/FlexTWDIUnlockMonotintPro.h"

#include "netagent/BridgeArgs.h"
#include "platform/TWUtilsMac.h"

bool FlexTWDIUnlockMonotintPro::operator()(void* mediator, const unsigned char*, unsigned long)
{
    TW_UnlockMonotintPro();
    SendBridgeResult(mediator, "ReturnFlexTWDIUnlockMonotintPro", 0);
    return false;
}
