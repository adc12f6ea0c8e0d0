// Conversions between the monitor's stored numbers and the C types of the exported functions.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "CallContext.h"
#include "DxcError.h"
#include "dxc/DxCtrl.h"

namespace twqz::dxc {

template <typename T>
T toC(double v)
{
    if constexpr (std::is_same_v<T, bool>)
        return v != 0;
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(v);
    else {
        // Held to the 64-bit range first (a float-to-integer overflow is undefined); 32-bit markers
        // such as 0xFFFFFFFF then wrap as the callers expect.
        if (!(v == v))
            return T{};
        if (v <= -9.2e18)
            v = -9.2e18;
        if (v >= 9.2e18)
            v = 9.2e18;
        return static_cast<T>(static_cast<std::int64_t>(v));
    }
}

template <typename T>
double fromC(T v)
{
    if constexpr (std::is_same_v<T, bool>)
        return v ? 1.0 : 0.0;
    else
        return static_cast<double>(v);
}

template <typename T>
T* need(T* p)
{
    if (!p)
        throw DxcError(DXC_E_ARGUMENT, "a null pointer where the call needs one");
    return p;
}

inline void needMonitorHas(const CallContext& c, const char* family)
{
    c.m().family(family); // throws (unsupported) when the model lacks it
}

// One stored value (an element of a family) to an output, after everything that can fail.
template <typename T>
void getNumber(const CallContext& c, const char* family, T* out, std::size_t element = 0, long index = 0)
{
    need(out);
    double v = c.m().getNumber(family, element, index);
    *out = toC<T>(v);
}

template <typename T>
void setNumber(const CallContext& c, const char* family, T value, std::size_t element = 0, long index = 0)
{
    c.m().setNumber(family, fromC(value), element, index);
}

// A stored record of exactly the caller's type.
template <typename T>
void getRecord(const CallContext& c, const char* family, T* out, long index = 0)
{
    need(out);
    std::vector<std::uint8_t> b = c.m().getBytes(family, index);
    if (b.size() != sizeof(T))
        throw DxcError(DXC_E_FAILURE, std::string(family) + " is stored with another size");
    std::memcpy(out, b.data(), sizeof(T));
}

template <typename T>
void setRecord(const CallContext& c, const char* family, const T& value, long index = 0)
{
    std::vector<std::uint8_t> b(sizeof(T));
    std::memcpy(b.data(), &value, sizeof(T));
    c.m().setBytes(family, b, index);
}

// A family's range as the model has it.
inline void familyRange(const CallContext& c, const char* family, double& lo, double& hi)
{
    ValueShape f = c.m().family(family);
    lo = f.min;
    hi = f.max;
}

// Whether the model has `key`: a value family of that name, else a listed feature.
inline bool modelHas(const CallContext& c, const char* key) { return c.m().knows(key); }

} // namespace twqz::dxc
