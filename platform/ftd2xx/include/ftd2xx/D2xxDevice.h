// One device a D2XX back end lists: what FT_GetDeviceInfo and FT_GetDeviceInfoDetail report of it.
#pragma once

#include <cstdint>
#include <string>

namespace twqz::ftd2xx {

struct D2xxDevice {
    std::string serial;      // at most 15 characters are reported
    std::string description; // at most 63 characters are reported
    std::uint32_t type = 0;
    std::uint32_t id = 0; // vendor and product word
    std::uint32_t locId = 0;
    bool openElsewhere = false; // claimed by another process
};

} // namespace twqz::ftd2xx
