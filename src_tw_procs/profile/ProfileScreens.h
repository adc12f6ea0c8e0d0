// The display side of the profile commands: device ids and profile removal through the frame, applying through the
// helper program.
#pragma once

#include <functional>
#include <string>

class ProfileScreens {
public:
    // The colour-management device id of the screen; false when the frame does not know it.
    static bool deviceIdOf(const std::string& screenId, std::string& deviceId);
    // Removes the profile file from the screen's display through the frame.
    static bool removeProfile(const std::string& screenId, const std::string& path);
    // Makes the profile the one of the monitor's display through the helper program; false
    // when that failed.
    static bool applyThroughHelper(const std::string& serial, const std::string& product, const std::string& path);

    // Replaces the helper program (tests); an empty function puts the real one back.
    using HelperApply = std::function<bool(const char* serial, const char* product, const char* path)>;
    static void setHelperApply(HelperApply apply);
};
