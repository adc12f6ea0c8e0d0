/*
 * Keeps the open handles in a map under one mutex, with one entry per serial. Numbers start at 1
 * and are not reused after close, so 0 can mean no handle and an old handle stays invalid.
 */
#include "HandleTable.h"

namespace twqz::ftd2xx {

FTDCB OpenDevice::defaultDcb()
{
    // Zeroing first leaves the DTR and RTS controls disabled.
    FTDCB d{};
    d.DCBlength = sizeof(FTDCB);
    d.BaudRate = 9600;
    d.fBinary = 1;
    d.ByteSize = 8;
    d.Parity = NOPARITY;
    d.StopBits = ONESTOPBIT;
    return d;
}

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

std::uintptr_t HandleTable::find(const std::string& serial)
{
    std::lock_guard<std::mutex> g(mutex_);
    for (const auto& [handle, device] : open_)
        if (device.serial == serial)
            return handle;
    return 0;
}

bool HandleTable::close(std::uintptr_t handle)
{
    std::lock_guard<std::mutex> g(mutex_);
    return open_.erase(handle) != 0;
}

} // namespace twqz::ftd2xx
