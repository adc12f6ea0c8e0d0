// Platform side of vora::CriticalSection.
#pragma once

namespace vora {

class CriticalSectionImpl {
public:
    virtual ~CriticalSectionImpl() = default;
    virtual void lock() = 0;
    virtual bool tryLock() = 0;
    virtual void unlock() = 0;
};

} // namespace vora
