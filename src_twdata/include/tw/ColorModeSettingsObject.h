// One colour mode of a monitor: kind, index, name, and the parameters, target and profile policy it carries.
#pragma once

#include <string>

#include "tw/ParameterSetting.h"
#include "tw/ProfilePolicy.h"
#include "tw/TargetSetting.h"
#include "tw/property.h"

namespace tw {

struct ColorModeSettingsObject {
    property<std::string> Type; // "Standard" or "Calibration"; other texts are carried
    property<unsigned int> Index;
    property<std::string> Name;
    property<unsigned int> Availability;
    property<tw::ParameterSetting> ParameterSetting;
    property<tw::TargetSetting> TargetSetting;
    property<tw::ProfilePolicy> ProfilePolicy;
};

} // namespace tw
