// vora::CriticalSection on a recursive POSIX mutex.
#pragma once
#include <pthread.h>

#include "CriticalSectionImpl.h"

namespace vora {

class CriticalSectionImplUnix : public CriticalSectionImpl {
public:
    CriticalSectionImplUnix();
    ~CriticalSectionImplUnix() override;
    void lock() override;
    bool tryLock() override;
    void unlock() override;

private:
    pthread_mutex_t mutex_;
};

} // namespace vora
