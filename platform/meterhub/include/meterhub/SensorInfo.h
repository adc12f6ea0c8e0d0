// What the measurement-device library knows of one sensor beneath it.
#pragma once

#include <cstdint>
#include <string>

namespace twqz::meterhub {

struct SensorInfo {
    std::string serial;
    std::int32_t deviceId = 0;
    std::string name;
    bool plugged = true;
    bool builtIn = false;    // a monitor's built-in sensor
    bool darkOffset = false; // its readings carry an offset until it is dark-calibrated
};

} // namespace twqz::meterhub
