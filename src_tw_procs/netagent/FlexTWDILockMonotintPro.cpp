#include "netagent/FlexTWDILockMonotintPro.h"

#include "netagent/BridgeArgs.h"
#include "platform/TWUtilsMac.h"

bool FlexTWDILockMonotintPro::operator()(void* mediator, const unsigned char*, unsigned long)
{
    // Whether the lock was taken is not the front end's concern: the reply is always 0.
    TW_LockMonotintPro();
    SendBridgeResult(mediator, "ReturnFlexTWDILockMonotintPro", 0);
    return false;
}
