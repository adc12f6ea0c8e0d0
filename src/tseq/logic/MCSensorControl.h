// The measurement-device calls the library makes on a sensor handle; each answers the raw result.
#pragma once

#include <cstdint>

#include "huecalc/ColourRecords.h"

class MCSensorControl {
public:
    virtual ~MCSensorControl() = default;

    // 0 for a null handle.
    virtual int32_t deviceID(void* sensor) = 0;
    virtual bool hasArm(void* sensor) = 0;
    virtual int32_t takeOutArm(void* sensor) = 0;
    virtual int32_t takeInArm(void* sensor) = 0;
    virtual int32_t calibrate(void* sensor) = 0;
    virtual int32_t updateBlackCancelParam(void* sensor) = 0;
    virtual int32_t openWithHIDHandle(void* hid, void** device) = 0;
    virtual int32_t measureXYZ(void* device, colour* result) = 0;
    virtual int32_t close(void** device) = 0;

    // The sensor control every step uses: the measurement-device library unless a test installed another.
    static MCSensorControl& current();
    // Installs sc (not owned); null goes back to the measurement-device library.
    static void setCurrent(MCSensorControl* sc);
};
