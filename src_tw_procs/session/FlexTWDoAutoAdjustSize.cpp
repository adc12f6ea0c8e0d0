#include "FlexTWDoAutoAdjustSize.h"

#include "AutoAdjustCommand.h"

bool FlexTWDoAutoAdjustSize::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    return RunAutoAdjustCommand(mediator, data, len, 1, "FlexTWDoAutoAdjustSizeResult");
}
