// "FlexTWSaveNetworkSettingFiles": writes the agent's connection and proxy files.
#pragma once

#include "BytesProcInterface.h"

class FlexTWSaveNetworkSettingFiles : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
