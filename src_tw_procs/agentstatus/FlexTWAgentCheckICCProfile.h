// "FlexTWAgentCheckICCProfile": lists the monitors whose display does not have the expected ICC profile applied.
#pragma once

#include "BytesProcInterface.h"

class FlexTWAgentCheckICCProfile : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
