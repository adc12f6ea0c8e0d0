// Result codes of the calibration-sequence library.
#pragma once

#include <cstdint>

#include "vora/CodeName.h"

namespace MCCode {
constexpr int32_t Success = 0;
constexpr int32_t AlreadyRunning = 2;
constexpr int32_t Unexpected = static_cast<int32_t>(0x80000000u);
constexpr int32_t InvalidArgument = static_cast<int32_t>(0x80000001u);
constexpr int32_t CountMismatch = static_cast<int32_t>(0x80000003u);
// The two device answers the monitor-failure rule takes as success.
constexpr int32_t TimedOut = static_cast<int32_t>(0x80000006u);
constexpr int32_t NotConnected = static_cast<int32_t>(0x80000007u);
constexpr int32_t OutOfRange = static_cast<int32_t>(0x8000000Au);
constexpr int32_t Cancelled = static_cast<int32_t>(0x8000000Cu);
constexpr int32_t Missing = static_cast<int32_t>(0x80000015u);
constexpr int32_t MonitorFailed = static_cast<int32_t>(0x80010001u);
constexpr int32_t SensorFailed = static_cast<int32_t>(0x80010002u);
constexpr int32_t BadReading = static_cast<int32_t>(0x80010003u);
constexpr int32_t SensorBlind = static_cast<int32_t>(0x80010004u);
constexpr int32_t NoColourMatrix = static_cast<int32_t>(0x80010005u);

// Every code of the family with its name and text.
inline constexpr vora::CodeName<int32_t> kCodeNames[] = {
    {Success, "Success", "success"},
    {AlreadyRunning, "AlreadyRunning", "a run of this calibrator is already in progress"},
    {Unexpected, "Unexpected", "unexpected failure"},
    {InvalidArgument, "InvalidArgument", "bad argument"},
    {CountMismatch, "CountMismatch", "counts or sizes do not match"},
    {TimedOut, "TimedOut", "timed out (taken as success)"},
    {NotConnected, "NotConnected", "not connected or not supported (taken as success)"},
    {OutOfRange, "OutOfRange", "value out of range"},
    {Cancelled, "Cancelled", "cancelled"},
    {Missing, "Missing", "callback, table or result missing"},
    {MonitorFailed, "MonitorFailed", "a monitor call failed"},
    {SensorFailed, "SensorFailed", "a sensor call failed"},
    {BadReading, "BadReading", "a reading out of the usable range"},
    {SensorBlind, "SensorBlind", "white and dark readings too close"},
    {NoColourMatrix, "NoColourMatrix", "the primaries give no usable colour matrix"},
};

// The code's name, or "unknown" for a value this family does not define.
inline const char* name(int32_t code) { return vora::CodeName<int32_t>::nameIn(kCodeNames, code); }

// A one-line description of the code.
inline const char* text(int32_t code) { return vora::CodeName<int32_t>::textIn(kCodeNames, code); }
} // namespace MCCode

#include "twbase/dxerror_exception.h"

// Every failure inside the library travels as dxerror_exception with its code.
[[noreturn]] inline void MCThrow(int32_t code) { throw dxerror_exception(static_cast<uint32_t>(code)); }

// The code a dxerror_exception carries, as the interface's signed result.
inline int32_t MCErrorCode(const dxerror_exception& e) { return static_cast<int32_t>(e.code); }
