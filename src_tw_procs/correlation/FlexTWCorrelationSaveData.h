// "FlexTWCorrelationSaveData": saves a correlation job's last result into the sensor-correction store.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCorrelationSaveData : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
