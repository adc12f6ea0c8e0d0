// What the processor offers beyond the build's baseline, asked once: code built a second time for it chooses by this.
#pragma once

namespace twbase {

#if defined(__x86_64__) && defined(__GNUC__)
inline bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

} // namespace twbase
