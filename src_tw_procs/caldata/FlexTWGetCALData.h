// "FlexTWGetCALData": the monitor's whole CAL data, optionally under its short lock.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetCALData : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
