// "FlexTWGetICCProfileData": description, class, colour space, luminance, chromaticities and tone curves of one
// profile.
#pragma once

#include "StringsProcInterface.h"

class FlexTWGetICCProfileData : public StringsProcInterface {
public:
    using StringsProcInterface::operator();
    bool operator()(void* mediator, const char** argv, unsigned long argc) override;
};
