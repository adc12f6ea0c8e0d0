// The monitor's mode-button skip flags of every input port, as one table.
#pragma once

#include <vector>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// Outer index input port, inner index preset mode; 1 = the mode button skips that mode. Empty when the
// monitor has no preset modes or no input ports, or the library fails; never raises.
std::vector<std::vector<signed char>> DxCtrlGetModeSkipAll(const char* serial, const char* product);

} // namespace tw::rizazoru::device
