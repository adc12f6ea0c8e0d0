// "FlexTWGetAgentSelfCorrelationData": stores the built-in sensor's correlation data when it is newer than the stored
// copy.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetAgentSelfCorrelationData : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
