// "FlexTWDIGetStatusOfNetworkSetting": whether the network-set self-calibration target is missing or has a result, and
// when it runs.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIGetStatusOfNetworkSetting : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
