// A monitor's whole colour-mode configuration as the monitor-settings front end shows and edits it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TintwiseDI/ColorModeSetting.h"
#include "TintwiseDI/SelfCalibrationSchedule.h"

class MonitorConfiguration {
public:
    MonitorConfiguration() = default;

    // Count, that many modes (each appended, read from zeros where the bytes end), a flag, the schedule
    // when the flag is true, the standard-mode value and the key lock. The flag is not kept. False, with
    // nothing appended, when the count is more modes than the bytes left can hold.
    bool readFromBytes(vora::FlexByteArray& bytes, const char* serial, const char* product);
    // Product, the serial passed in, the list size, the modes, `scheduleFlag`, the schedule only when
    // that flag is false, and the standard-mode value; the key lock does not travel this way.
    void writeToBytes(vora::FlexByteArray* bytes, const char* serial, const char* product) const;

    std::string product;
    std::string serial;
    int32_t colorModeCount = 0;
    std::vector<ColorModeSetting> colorModeSettings;
    bool scheduleFlag = false;
    SelfCalibrationSchedule schedule;
    uint32_t standardModeCalibration = 0;
    int32_t keyLockState = 0;
};
