// Helpers of the exported functions: the guarded call and the journal's argument texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "DeviceTable.h"
#include "HubCall.h"
#include "meterfix/MeterCall.h"

namespace twqz::meterhub {

using meterfix::MeterCall;
using meterfix::MeterError;

inline std::string handleText(const void* h)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", h);
    return buf;
}

// Runs `body(device, backend)` for an open handle.
template <typename Body>
std::int32_t withDevice(const char* function, void* handle, const std::string& more, Body&& body)
{
    return HubCall::run(function, handleText(handle) + (more.empty() ? "" : " " + more), [&](SensorBackend& b) {
        auto d = DeviceTable::instance().get(handle);
        return body(*d, b);
    });
}

// A yes-or-no question: 1 or 0, and 0 for a handle that is not open.
template <typename Ask>
std::int32_t ask(const char* function, void* handle, Ask&& question)
{
    bool yes = false;
    withDevice(function, handle, "", [&](OpenDevice& d, SensorBackend&) {
        yes = question(d);
        return yes ? 1 : 0;
    });
    return yes ? 1 : 0;
}

} // namespace twqz::meterhub
