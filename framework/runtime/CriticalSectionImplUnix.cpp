/*
 * Wraps a process-private recursive mutex: the owning thread may lock it again, and others get in
 * only after as many unlocks.
 */
#include "CriticalSectionImplUnix.h"

namespace vora {

CriticalSectionImplUnix::CriticalSectionImplUnix()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_PRIVATE);
    pthread_mutex_init(&mutex_, &attr);
    pthread_mutexattr_destroy(&attr);
}

CriticalSectionImplUnix::~CriticalSectionImplUnix() { pthread_mutex_destroy(&mutex_); }

void CriticalSectionImplUnix::lock() { pthread_mutex_lock(&mutex_); }

// False means not acquired, as when another thread holds it; the owning thread succeeds and goes
// one level deeper.
bool CriticalSectionImplUnix::tryLock() { return pthread_mutex_trylock(&mutex_) == 0; }

void CriticalSectionImplUnix::unlock() { pthread_mutex_unlock(&mutex_); }

} // namespace vora
