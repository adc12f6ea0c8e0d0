// The monitor's mode-skip table, one row per input port, read whole and written back from one row.
#pragma once

#include <cstdint>
#include <vector>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// Writing the table with no input port or an empty row: nothing to write.
constexpr std::int32_t kDeviceNoInputPorts = static_cast<std::int32_t>(0x8000001Au);

// Rows by input port, one signed byte per mode (non-zero: the mode button skips it). Never raises:
// no modes, no ports or any failure of the library give an empty table.
std::vector<std::vector<signed char>> DxCtrlGetModeSkipAll(const char* serial, const char* product);

// Writes the row for every supported input port: the library's code, or kDeviceNoInputPorts (no call).
std::int32_t SetModeSkipRowForAllPorts(const char* serial, const char* product, const std::vector<signed char>& row);

} // namespace tw::rizazoru::device
