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

} // namespace vora
