// The current colour-mode index of a monitor without a controller, as the local colour-mode watch reads it.
#pragma once

#include <string>

#include "dxc/DxCtrl.h"
#include "twbase/PresetModeList.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// The preset's position in the monitor's preset-mode list; the list size when it is not listed.
using twbase::GetColorModeIndexToPresetMode;

// Numbered colour modes: the current mode; preset modes: the current preset's position in the list.
// 0, or the failing library code with *index untouched.
int GetColorModeIndex(const std::string& serial, const std::string& product, unsigned long* index);

} // namespace tw::rizazoru::device
