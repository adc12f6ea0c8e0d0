#include "FlexTWDoAutoAdjustRange.h"

#include "AutoAdjustCommand.h"

bool FlexTWDoAutoAdjustRange::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    return RunAutoAdjustCommand(mediator, data, len, 2, "FlexTWDoAutoAdjustRangeResult");
}
