// Holds a vora::CriticalSection for one scope, released on every way out.
#pragma once
#include "vora/CriticalSection.h"

namespace vora {

class ScopedCriticalSection : Uncopyable {
public:
    explicit ScopedCriticalSection(CriticalSection& cs) : cs_(cs) { cs_.lock(); }
    ~ScopedCriticalSection() { cs_.unlock(); }

private:
    CriticalSection& cs_;
};

} // namespace vora
