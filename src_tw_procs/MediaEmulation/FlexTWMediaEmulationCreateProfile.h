// "FlexTWMediaEmulationCreateProfile": writes the ICC profile of a measured device into a profile folder.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMediaEmulationCreateProfile : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
