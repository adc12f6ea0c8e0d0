// The HID handle of a monitor's built-in sensor: the monitor's serial packed into the pointer value.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace twqz::sensorio {

// A serial has 1 to 8 letters or digits, so the packed value is never null and needs no shared
// table: every library that hands out or takes the handle computes the same value.
class HidHandle {
public:
    // nullptr for an empty or too long serial.
    static void* forMonitor(const std::string& serial) {
        if (serial.empty() || serial.size() > 8)
            return nullptr;
        std::uint64_t v = 0;
        std::memcpy(&v, serial.data(), serial.size());
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(v));
    }

    // The serial a handle names; empty for null. A handle that names no monitor gives a serial
    // the world does not know, which the caller rejects.
    static std::string monitorSerial(const void* hid) {
        std::uint64_t v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hid));
        char text[9] = {};
        std::memcpy(text, &v, 8);
        return std::string(text);
    }
};

static_assert(sizeof(void*) == 8, "the handle packs eight characters");

} // namespace twqz::sensorio
