// Result codes of the calibration-sequence library.
#pragma once

#include <cstdint>

namespace MCCode {
constexpr int32_t Success = 0;
constexpr int32_t AlreadyRunning = 2;
constexpr int32_t Unexpected = static_cast<int32_t>(0x80000000u);
constexpr int32_t InvalidArgument = static_cast<int32_t>(0x80000001u);
constexpr int32_t CountMismatch = static_cast<int32_t>(0x80000003u);
constexpr int32_t OutOfRange = static_cast<int32_t>(0x8000000Au);
constexpr int32_t Cancelled = static_cast<int32_t>(0x8000000Cu);
constexpr int32_t Missing = static_cast<int32_t>(0x80000015u);
constexpr int32_t MonitorFailed = static_cast<int32_t>(0x80010001u);
constexpr int32_t SensorFailed = static_cast<int32_t>(0x80010002u);
constexpr int32_t BadReading = static_cast<int32_t>(0x80010003u);
constexpr int32_t SensorBlind = static_cast<int32_t>(0x80010004u);
constexpr int32_t NoColourMatrix = static_cast<int32_t>(0x80010005u);
} // namespace MCCode

#include "twbase/dxerror_exception.h"

// Every failure inside the library travels as dxerror_exception with its code.
[[noreturn]] inline void MCThrow(int32_t code) { throw dxerror_exception(static_cast<uint32_t>(code)); }

// The code a dxerror_exception carries, as the interface's signed result.
inline int32_t MCErrorCode(const dxerror_exception& e) { return static_cast<int32_t>(e.code); }
