#include "monitor/ScreenStateController.h"

ScreenStateController* ScreenStateController::GetInstance()
{
    // An object, not a leaked pointer: the plug-in can be unloaded, and its
    // statics go with it.
    static ScreenStateController instance;
    return &instance;
}
