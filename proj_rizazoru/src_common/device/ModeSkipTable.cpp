#include "device/ModeSkipTable.h"

#include "dxc/DxCtrl.h"

namespace tw::rizazoru::device {
namespace {

// Far more than a monitor has; a larger count is a library answer not to be trusted.
constexpr int kMaxPorts = 256;
constexpr int kMaxModes = 256;

} // namespace

std::vector<std::vector<signed char>> DxCtrlGetModeSkipAll(const char* serial, const char* product)
{
    const int modes = ::DxCtrlGetPresetModeCount(serial, product);
    const int ports = ::DxCtrlGetSupportedInputPortCount(serial, product);
    if (modes <= 0 || ports <= 0 || modes > kMaxModes || ports > kMaxPorts)
        return {};
    std::vector<std::vector<signed char>> table(static_cast<std::size_t>(ports),
                                                std::vector<signed char>(static_cast<std::size_t>(modes), 0));
    std::vector<signed char*> rows;
    rows.reserve(table.size());
    for (auto& row : table)
        rows.push_back(row.data());
    // The time-out counts as a failure here: the table would be half read.
    if (::DxCtrlGetModeSkipAll(serial, product, rows.data(), ports, modes) < 0)
        return {};
    return table;
}

} // namespace tw::rizazoru::device
