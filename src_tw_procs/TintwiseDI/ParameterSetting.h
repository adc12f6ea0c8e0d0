// The adjustable parameters of a standard colour mode as the monitor-settings front end exchanges them.
#pragma once

#include <cstdint>

namespace vora {
class FlexByteArray;
}

class ParameterSetting {
public:
    ParameterSetting() = default;

    // The same items both ways; the two HLG items are present only when the monitor named by serial and
    // product supports them, so both sides must ask about the same monitor.
    void writeToBytes(vora::FlexByteArray* bytes, const char* serial, const char* product) const;
    void readFromBytes(vora::FlexByteArray& bytes, const char* serial, const char* product);

    bool brightnessIsCandela = true;
    int32_t brightness = 0;
    int32_t whitePoint = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
    int32_t gamma = 0;
    bool hlgClipping = false;
    int32_t hlgSystemGamma = -1;
    int32_t gamut = 0;
    bool clipping = false;
};
