#include "ScreenStateController.h"

ScreenStateController* ScreenStateController::GetInstance()
{
    static ScreenStateController* instance = new ScreenStateController;
    return instance;
}
