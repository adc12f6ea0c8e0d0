/*
 * Starts and joins one POSIX thread for ThreadImpl, with the handle and its flag guarded by
 * handleLock_.
 */
#include "ThreadImplUnix.h"

#include <errno.h>
#include <unistd.h>

#include "vora/Thread.h"

namespace vora {

ThreadImplUnix::~ThreadImplUnix()
{
    // Join first: a running worker still uses this object through RootProc and getId().
    doEnd();
    pthread_mutex_destroy(&handleLock_);
}

unsigned long ThreadImplUnix::getId() const
{
    pthread_mutex_lock(&handleLock_);
    unsigned long id = hasHandle_ ? static_cast<unsigned long>(handle_) : 0;
    pthread_mutex_unlock(&handleLock_);
    return id;
}

bool ThreadImplUnix::doBegin()
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, Thread::kStackSize);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
    // Held across the creation, so a worker that asks for its id at once waits until the handle
    // and flag are stored.
    pthread_mutex_lock(&handleLock_);
    int rc = pthread_create(&handle_, &attr, &ThreadImpl::RootProc, this);
    hasHandle_ = rc == 0;
    pthread_mutex_unlock(&handleLock_);
    pthread_attr_destroy(&attr);
    return rc == 0;
}

bool ThreadImplUnix::doEnd()
{
    // The handle is copied and the lock released before joining; a worker calling getId() would
    // otherwise block on the lock while this thread waits for it.
    pthread_mutex_lock(&handleLock_);
    bool has = hasHandle_;
    pthread_t handle = handle_;
    pthread_mutex_unlock(&handleLock_);
    if (!has)
        return true;
    if (pthread_equal(handle, pthread_self()))
        return false;
    for (;;) {
        int rc = pthread_join(handle, nullptr);
        if (rc == 0 || rc == ESRCH)
            break;
        // EDEADLK or EINVAL never clears up by waiting; only retry what might.
        if (rc == EDEADLK || rc == EINVAL)
            break;
        usleep(100000);
    }
    pthread_mutex_lock(&handleLock_);
    // Cleared after the join, so the handle is not joined twice and begin() can start a new
    // worker.
    hasHandle_ = false;
    pthread_mutex_unlock(&handleLock_);
    return true;
}

} // namespace vora
