// The HID handle of a monitor's built-in sensor, as the monitor-control library hands it out.
#pragma once

#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace twqz::sensorio {

// The handle points at the built-in sensor's serial in the world ("B" + the monitor's serial), a
// text that lives as long as the process. The libraries that take a handle read that text; they
// cannot tell a stray pointer from a handle, so only handles of the monitor-control library (or of
// forMonitor) may be passed.
class HidHandle {
public:
    static void* forMonitor(const std::string& monitorSerial)
    {
        static std::mutex m;
        static std::set<std::string> serials;
        std::lock_guard<std::mutex> g(m);
        return const_cast<char*>(serials.insert("B" + monitorSerial).first->c_str());
    }

    // The sensor serial a handle names; empty for null.
    static std::string sensorSerial(const void* hid)
    {
        if (!hid)
            return {};
        const char* text = static_cast<const char*>(hid);
        return std::string(text, ::strnlen(text, 64));
    }
};

} // namespace twqz::sensorio
