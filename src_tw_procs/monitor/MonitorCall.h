// Runs one monitor utility's steps and turns the failure that ended them into its result code.
#pragma once

#include <cstdint>

#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"

// f throws dxerror_exception (a judged library failure) or twerror_exception (a
// failure found here) and returns the result otherwise.
template <class F>
int monitorCall(F f)
{
    try {
        return f();
    } catch (const dxerror_exception& e) {
        return static_cast<int32_t>(e.code);
    } catch (const twerror_exception& e) {
        return static_cast<int32_t>(e.code);
    }
}

inline void monitorFail(uint32_t code) { throw twerror_exception(code); }
