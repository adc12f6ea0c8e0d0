// Keeps the screen awake around colour work; nothing to switch on this platform.
#pragma once

class ScreenStateController {
public:
    static ScreenStateController* GetInstance();

    void DisableScreenPowerSaver() {}
    void RestoreScreenPowerState() {}

private:
    ScreenStateController() {}
};
