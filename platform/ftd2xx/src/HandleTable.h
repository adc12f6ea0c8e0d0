// The open D2XX handles of the process: which device each names, its settings and its receive queue.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "ftd2xx/ftd2xx.h"

namespace twqz::ftd2xx {

struct OpenDevice {
    std::string serial;
    std::uint32_t baudRate = 9600;
    std::uint8_t wordLength = 8, stopBits = 0, parity = 0;
    std::uint32_t readTimeoutMs = 1000; // the converter's default until set
    std::uint32_t writeTimeoutMs = 1000;
    std::string received; // sent by the device, not read yet
    FTDCB dcb = defaultDcb();
    FTTIMEOUTS timeouts{0, 0, 0, 0, 0};
    int latencyMs = 16;

    // A converter's settings when it is opened: 9600 baud, 8N1, binary, DTR and RTS off.
    static FTDCB defaultDcb();
};

class HandleTable {
public:
    static HandleTable& instance();

    // A new handle for the device; 0 when that device is open already.
    std::uintptr_t open(const std::string& serial);
    bool close(std::uintptr_t handle);
    // The handle open on that device, 0 when none.
    std::uintptr_t find(const std::string& serial);
    // Runs f on the handle's state under the table's lock; false for a handle that is not open.
    template <typename F>
    bool with(std::uintptr_t handle, F f)
    {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = open_.find(handle);
        if (it == open_.end())
            return false;
        f(it->second);
        return true;
    }

private:
    std::mutex mutex_;
    std::map<std::uintptr_t, OpenDevice> open_;
    std::uintptr_t next_ = 1;
};

} // namespace twqz::ftd2xx
