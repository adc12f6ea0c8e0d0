// One colour mode of a monitor as the monitor-settings front end shows and edits it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "TintwiseDI/ParameterSetting.h"

class ColorModeSetting {
public:
    ColorModeSetting() = default;

    // Starts with `valid`; the parameters follow only for a standard mode.
    void writeToBytes(vora::FlexByteArray* bytes, const char* serial, const char* product) const;
    // The front end sends no `valid` (it keeps its value); the parameters follow only for a standard mode.
    void readFromBytes(vora::FlexByteArray& bytes, const char* serial, const char* product);

    bool valid = true;
    bool calibrationMode = false;
    std::string reservedText;
    int32_t index = 0;
    std::string name;
    bool available = true;
    ParameterSetting parameterSetting;
};

// The fewest bytes one mode takes in the form the front end sends: a calibration mode with an empty name.
constexpr std::size_t kColorModeSettingMinBytes = 1 + 4 + 4 + 1;
