// Failure reported by the monitor-control or measurement-device library, passed on unchanged.
#pragma once

#include "vora/ErrorCode.h"
#include <cstdint>
#include <exception>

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
