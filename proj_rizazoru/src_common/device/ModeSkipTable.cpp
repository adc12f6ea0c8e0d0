#include "device/ModeSkipTable.h"

#include "dxc/DxCtrl.h"

namespace tw::rizazoru::device {
namespace {

// Far more than a monitor has; a count past it is a failure code read as a count.
constexpr int kMaxRows = 256;
constexpr int kMaxModes = 1024;

} // namespace

std::vector<std::vector<signed char>> DxCtrlGetModeSkipAll(const char* serial, const char* product)
{
    const int modes = ::DxCtrlGetPresetModeCount(serial, product);
    const int ports = ::DxCtrlGetSupportedInputPortCount(serial, product);
    if (modes <= 0 || ports <= 0 || modes > kMaxModes || ports > kMaxRows)
        return {};
    std::vector<std::vector<signed char>> table(static_cast<std::size_t>(ports),
                                                std::vector<signed char>(static_cast<std::size_t>(modes), 0));
    std::vector<signed char*> rows;
    for (std::vector<signed char>& row : table)
        rows.push_back(row.data());
    if (::DxCtrlGetModeSkipAll(serial, product, rows.data(), ports, modes) < 0)
        return {};
    return table;
}

std::int32_t SetModeSkipRowForAllPorts(const char* serial, const char* product, const std::vector<signed char>& row)
{
    const int ports = ::DxCtrlGetSupportedInputPortCount(serial, product);
    if (ports <= 0 || ports > kMaxRows || row.empty())
        return kDeviceNoInputPorts;
    std::vector<std::vector<signed char>> table(static_cast<std::size_t>(ports), row);
    std::vector<signed char*> rows;
    for (std::vector<signed char>& copy : table)
        rows.push_back(copy.data());
    return ::DxCtrlSetModeSkipAll(serial, product, rows.data(), ports, static_cast<int>(row.size()));
}

} // namespace tw::rizazoru::device
