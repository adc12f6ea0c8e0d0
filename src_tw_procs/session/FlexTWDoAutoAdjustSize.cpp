/*
 * Runs the shared auto-adjust command with library kind 1, which becomes wait kind 0.
 */
#include "session/FlexTWDoAutoAdjustSize.h"

#include "session/AutoAdjustCommand.h"

bool FlexTWDoAutoAdjustSize::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    return RunAutoAdjustCommand(mediator, data, len, 1, "FlexTWDoAutoAdjustSizeResult");
}
