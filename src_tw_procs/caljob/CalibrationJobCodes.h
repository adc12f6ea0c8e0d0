// The result codes of the calibration job's own answers and messages.
#pragma once

#include <cstdint>

namespace caljob {

constexpr uint32_t kFailure = 0x80000000u;
constexpr uint32_t kMonitorFailure = 0x80000001u;
constexpr uint32_t kSensorFailure = 0x80000002u;
constexpr uint32_t kCancelled = 0x80000006u;

constexpr int32_t code(uint32_t c) { return static_cast<int32_t>(c); }

} // namespace caljob
