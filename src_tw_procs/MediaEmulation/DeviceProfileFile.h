// Saves an open profile to its path, replacing the file whole.
#pragma once

#include <stdint.h>

#include <string>

class DeviceProfileFile {
public:
    // True when the profile now stands at path; on failure path is as it was and no temporary is left.
    static bool save(int32_t profile, const std::string& path);
};
