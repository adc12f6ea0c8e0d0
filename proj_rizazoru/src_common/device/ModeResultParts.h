// Parts of a colour mode's calibration result that every self-calibrating controller builds the same way.
#pragma once

#include <string>

#include "tw/ProfileData.h"
#include "tw/property.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// The leading unsigned decimal number of the text; 0 when it is absent or starts with none.
unsigned LeadingNumber(const tw::property<std::string>& text);

// The mode's profile file name without its extension; empty when none can be made.
std::string ProfileDescription(const std::string& product, const std::string& serial, const std::string& name);

// The profile data the profile library computes for a standard mode; absent when it makes none.
tw::property<tw::ProfileData> StandardModeProfileData(const std::string& serial, const std::string& product,
                                                      const std::string& settings, unsigned index, bool tenBit);

} // namespace tw::rizazoru::device
