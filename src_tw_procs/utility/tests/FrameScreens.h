// Test double of the frame's screen queries and device-notification support: answers from a list the test sets.
#pragma once

#include <string>
#include <vector>

class FrameScreens {
public:
    struct Screen {
        std::string id;         // "<x>x<y>"
        std::string deviceName; // the display id in decimal
        std::string deviceId;
        std::string serial;
        std::string product;
        int x = 0, y = 0, width = 0, height = 0;
        int nativeWidth = 0, nativeHeight = 0;
        int renderingWidth = 0, renderingHeight = 0;
        bool mirrored = false;
        std::string profile; // the applied profile's path; none when empty
    };

    // Replaces the screens (none until set) and forgets the calls seen.
    static void set(const std::vector<Screen>& screens);
    static void clear() { set({}); }
    // Screen ids asked about by OVFrameScreenIsMirroringSet, in order.
    static std::vector<std::string> mirroringQueries();
    // What DNHelperSupportsDeviceNotification answers (0 until set).
    static void setDeviceNotificationSupport(int supported);
};
