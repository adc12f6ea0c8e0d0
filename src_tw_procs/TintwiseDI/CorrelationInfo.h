// Which reference sensor a monitor's built-in sensor is correlated with, and when, as the front end sees it.
#pragma once

#include <cstdint>
#include <string>

namespace vora {
class FlexByteArray;
}

class CorrelationInfo {
public:
    CorrelationInfo() = default;

    // The identifier, the serial and six 16-bit date items.
    void writeToBytes(vora::FlexByteArray* bytes) const;
    // The front end chooses only the reference sensor: the date keeps its values.
    void readFromBytes(vora::FlexByteArray& bytes);

    int32_t referenceSensorID = 0;
    std::string referenceSensorSerial;
    int16_t year = 2000;
    uint8_t month = 1;
    uint8_t day = 1;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
};
