#include "HandleTable.h"

namespace twqz::ftd2xx {

HandleTable& HandleTable::instance()
{
    static HandleTable table;
    return table;
}

std::uintptr_t HandleTable::open(const std::string& serial)
{
    std::lock_guard<std::mutex> g(mutex_);
    for (const auto& [handle, device] : open_)
        if (device.serial == serial)
            return 0;
    std::uintptr_t h = next_++;
    open_[h].serial = serial;
    return h;
}

bool HandleTable::close(std::uintptr_t handle)
{
    std::lock_guard<std::mutex> g(mutex_);
    return open_.erase(handle) != 0;
}

} // namespace twqz::ftd2xx
