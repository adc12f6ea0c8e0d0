/*
 * Answers the resume command with the bridge's result; the command's own bytes are not read.
 */
#include "netagent/FlexTWDIResumeRizAzoru.h"

#include "netagent/BridgeArgs.h"
#include "netagent/RizAzoruBridge.h"

bool FlexTWDIResumeRizAzoru::operator()(void* mediator, const unsigned char*, unsigned long)
{
    SendBridgeResult(mediator, "ReturnFlexTWDIResumeRizAzoru", ResumeRizAzoru());
    return false;
}
