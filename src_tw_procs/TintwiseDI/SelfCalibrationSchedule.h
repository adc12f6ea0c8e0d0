// When a monitor calibrates itself: the schedule kind, its fields and the timing code.
#pragma once

#include <cstdint>

namespace vora {
class FlexByteArray;
}

class SelfCalibrationSchedule {
public:
    SelfCalibrationSchedule() = default;

    // Type and timing, then the fields the type uses (none for a type without a wire form, 17 included).
    void readFromBytes(vora::FlexByteArray& bytes);
    void writeToBytes(vora::FlexByteArray* bytes) const;

    int32_t type = 0;
    int32_t intervalMonth = 0;
    int32_t intervalWeek = 0;
    int32_t intervalHour = 0;
    int32_t year = 0;
    int32_t month = 0;
    int32_t monthOfBiannual = 0;
    int32_t monthOfQuarter = 0;
    int32_t day = 0;
    int32_t thWeek = 0;
    int32_t weekday = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t timing = 0; // 1 at power save, 2 immediately, 0 otherwise
};
