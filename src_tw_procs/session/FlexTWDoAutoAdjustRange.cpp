/*
 * Runs the shared auto-adjust command with library kind 2, which becomes wait kind 1.
 */
#include "session/FlexTWDoAutoAdjustRange.h"

#include "session/AutoAdjustCommand.h"

bool FlexTWDoAutoAdjustRange::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    return RunAutoAdjustCommand(mediator, data, len, 2, "FlexTWDoAutoAdjustRangeResult");
}
