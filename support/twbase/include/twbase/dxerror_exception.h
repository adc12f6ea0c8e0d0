// Failure reported by the monitor-control or measurement-device library, passed on unchanged.
#pragma once

#include "vora/ErrorCode.h"
#include <cstdint>
#include <exception>

// What a read that answered a tolerated code fails with: the plug-in's monitor failure.
constexpr uint32_t kReadWithoutValue = vora::kErrorInvalidArgument;

class dxerror_exception : public std::exception {
public:
    explicit dxerror_exception(uint32_t code) : code(code) {}
    virtual ~dxerror_exception() {}

    uint32_t code;
};

// The monitor-failure rule: a negative result other than vora::kErrorTimeout and
// vora::kErrorInvalidConnection is a failure; everything else, those two included, is success.
inline bool dxIsFailure(int32_t result)
{
    return result < 0 && static_cast<uint32_t>(result) != vora::kErrorTimeout &&
           static_cast<uint32_t>(result) != vora::kErrorInvalidConnection;
}

// Throws a failing result as dxerror_exception; returns the result otherwise.
inline int32_t dxCheck(int32_t result)
{
    if (dxIsFailure(result))
        throw dxerror_exception(static_cast<uint32_t>(result));
    return result;
}

// A read has a value only when its call succeeded outright: the two codes that
// pass for success on a write leave nothing read.
inline bool dxReadFailed(int32_t result) { return result < 0; }

// The answer of a read as a result code: a tolerated code, which left nothing read, becomes
// the plug-in's monitor failure; every other result is itself.
inline int32_t dxReadResult(int32_t result)
{
    return dxReadFailed(result) && !dxIsFailure(result) ? static_cast<int32_t>(kReadWithoutValue) : result;
}

// Throws a read that has no value: a judged failure as itself, a tolerated code
// as the plug-in's monitor failure; returns the result otherwise.
inline int32_t dxCheckRead(int32_t result)
{
    dxCheck(result);
    if (dxReadFailed(result))
        throw dxerror_exception(kReadWithoutValue);
    return result;
}
