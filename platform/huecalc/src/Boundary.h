// Turns exceptions of the inner code into result codes at the exported functions.
#pragma once

#include <cmath>
#include <cstdint>
#include <new>

#include "HueError.h"
#include "huecalc/huecalc.h"

namespace huecalc {

// Runs `body` and maps what it throws to a failure code; never to success.
template <typename Body>
int32_t guarded(Body&& body) noexcept
{
    try {
        body();
        return COLOUR_OK;
    } catch (const HueError& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        return COLOUR_ERR_GENERAL;
    } catch (...) {
        return COLOUR_ERR_GENERAL;
    }
}

[[noreturn]] inline void badArgument(const char* what) { throw HueError(COLOUR_ERR_BAD_ARGUMENT, what); }

template <typename T>
T* required(T* p, const char* what)
{
    if (p == nullptr)
        badArgument(what);
    return p;
}

inline void requireFinite(double v, const char* what)
{
    if (!std::isfinite(v))
        badArgument(what);
}

} // namespace huecalc
