// Result codes of the agent's monitor control, with their names and one-line texts.
#pragma once

#include <cstdint>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// 0 or more is success; so is kDeviceTimeout, whose value the caller uses.
constexpr std::int32_t kDeviceOk = 0;
// A failure without a library code: nothing to read, no storage, unavailable.
constexpr std::int32_t kDeviceFailure = static_cast<std::int32_t>(0x80000000u);
// A record index, colour-mode index or record value out of range.
constexpr std::int32_t kDeviceOutOfRange = static_cast<std::int32_t>(0x80000001u);
// No controller for the monitor: its product is unknown or has no monitor control.
constexpr std::int32_t kDeviceNoController = kDeviceOutOfRange;
// The library's time-out, taken as success everywhere in monitor control.
constexpr std::int32_t kDeviceTimeout = static_cast<std::int32_t>(0x80000006u);
// The controller does not support the operation, or refuses it.
constexpr std::int32_t kDeviceNotSupported = static_cast<std::int32_t>(0x80000007u);

// The monitor has no input ports to write a skip row to, or the row is empty.
constexpr std::int32_t kDeviceNoInputPorts = static_cast<std::int32_t>(0x8000001Au);

// A failing library result: negative and not the time-out.
constexpr bool IsDeviceFailure(std::int32_t code) { return code < 0 && code != kDeviceTimeout; }

// The code's name ("kDeviceFailure"), or "kDeviceUnknown" for another value.
inline const char* DeviceErrorName(std::int32_t code)
{
    switch (code) {
    case kDeviceOk: return "kDeviceOk";
    case kDeviceFailure: return "kDeviceFailure";
    case kDeviceOutOfRange: return "kDeviceOutOfRange";
    case kDeviceTimeout: return "kDeviceTimeout";
    case kDeviceNotSupported: return "kDeviceNotSupported";
    case kDeviceNoInputPorts: return "kDeviceNoInputPorts";
    default: return "kDeviceUnknown";
    }
}

// A one-line description of the code.
inline const char* DeviceStrError(std::int32_t code)
{
    switch (code) {
    case kDeviceOk: return "success";
    case kDeviceFailure: return "failure without a library code (nothing to read, no storage, unavailable)";
    case kDeviceOutOfRange: return "index or value out of range";
    case kDeviceTimeout: return "timed out (taken as success)";
    case kDeviceNotSupported: return "not supported by this controller, or refused";
    case kDeviceNoInputPorts: return "no input port or no skip flag to write";
    default: return "a code of the monitor-control library";
    }
}

} // namespace tw::rizazoru::device
