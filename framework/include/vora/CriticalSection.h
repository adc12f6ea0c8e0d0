// Recursive lock of the framework's shared objects.
#pragma once
#include "vora/Uncopyable.h"

namespace vora {

class CriticalSectionImpl;

class CriticalSection : Uncopyable {
public:
    CriticalSection();
    ~CriticalSection();

    void lock();
    bool tryLock();
    void unlock();

private:
    CriticalSectionImpl* impl_;
};

// Holds a CriticalSection for one scope.
class ScopedCriticalSection : Uncopyable {
public:
    explicit ScopedCriticalSection(CriticalSection& cs) : cs_(cs) { cs_.lock(); }
    ~ScopedCriticalSection() { cs_.unlock(); }

private:
    CriticalSection& cs_;
};

} // namespace vora
