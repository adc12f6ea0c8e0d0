// What the plug-in tells the front end about the machine: its displays, its model name and its graphics cards.
#pragma once

#include <string>
#include <vector>

#include "utility/DisplaysInfo.h"

// One record per display in the display library's order; empty when the
// library is missing or cannot enumerate screens here.
std::vector<DisplaysInfo> TW_GetDisplaysInfo();
// The machine's model name; "" when the device registry has none.
std::string TW_GetPCProduct();
// The model names of every display controller, joined with ", "; "" when none.
std::string TW_GetGraphicsCardInfo();
