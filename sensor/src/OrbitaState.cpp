// The shared state of the C interface and its diagnostics.
#include "OrbitaState.h"

#include <cstdarg>
#include <cstdio>

#include "OrbitaInternal.h"

namespace orbita {

OrbitaState& state()
{
    static OrbitaState s;
    return s;
}

CColorMouse* device(ORBITAdevhdl handle)
{
    const auto found = state().live.find(handle);
    return found == state().live.end() ? nullptr : found->second;
}

ORBITAdevhdl newHandle()
{
    // Outside the resettable state, so that no reset hands out an earlier handle again.
    static ORBITAdevhdl issued = 0;
    return ++issued;
}

namespace {
void vlog(const char* format, va_list args) { std::vfprintf(stderr, format, args); }
} // namespace

void log1(const char* format, ...)
{
    if (!state().enableDbg)
        return;
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

void log2(const char* format, ...)
{
    if (!state().extEnableDbg)
        return;
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

} // namespace orbita

extern "C" void intORBITAresetstate() { orbita::state() = orbita::OrbitaState{}; }
