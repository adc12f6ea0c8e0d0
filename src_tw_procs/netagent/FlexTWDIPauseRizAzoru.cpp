/*
 * Answers the pause command with the bridge's result; the command's own bytes are not read.
 */
#include "netagent/FlexTWDIPauseRizAzoru.h"

#include "netagent/BridgeArgs.h"
#include "netagent/RizAzoruBridge.h"

bool FlexTWDIPauseRizAzoru::operator()(void* mediator, const unsigned char*, unsigned long)
{
    SendBridgeResult(mediator, "ReturnFlexTWDIPauseRizAzoru", PauseRizAzoru());
    return false;
}
