// Sensor control through the measurement-device library (libmeterhub), the one the library uses outside tests.
#pragma once

#include "logic/MCSensorControl.h"

class MCMeterHubSensorControl : public MCSensorControl {
public:
    int32_t deviceID(void* sensor) override;
    bool hasArm(void* sensor) override;
    int32_t takeOutArm(void* sensor) override;
    int32_t takeInArm(void* sensor) override;
    int32_t calibrate(void* sensor) override;
    int32_t updateBlackCancelParam(void* sensor) override;
    int32_t openWithHIDHandle(void* hid, void** device) override;
    int32_t measureXYZ(void* device, colour* result) override;
    int32_t close(void** device) override;
};
