// "FlexTWMeasurementEnd": joins the finished measurement worker.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMeasurementEnd : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
