#include "ThreadImplUnix.h"

#include <errno.h>
#include <unistd.h>

#include "vora/Thread.h"

namespace vora {

ThreadImplUnix::~ThreadImplUnix() {
    if (hasHandle_ && !pthread_equal(handle_, pthread_self()))
        doEnd();
}

unsigned long ThreadImplUnix::getId() const {
    return hasHandle_ ? static_cast<unsigned long>(handle_) : 0;
}

bool ThreadImplUnix::doBegin() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, Thread::kStackSize);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
    int rc = pthread_create(&handle_, &attr, &ThreadImpl::RootProc, this);
    pthread_attr_destroy(&attr);
    hasHandle_ = rc == 0;
    return hasHandle_;
}

bool ThreadImplUnix::doEnd() {
    if (!hasHandle_)
        return true;
    if (pthread_equal(handle_, pthread_self()))
        return false;
    for (;;) {
        int rc = pthread_join(handle_, nullptr);
        if (rc == 0 || rc == ESRCH)
            break;
        // EDEADLK or EINVAL never clears up by waiting; only retry what might.
        if (rc == EDEADLK || rc == EINVAL)
            break;
        usleep(100000);
    }
    hasHandle_ = false;
    return true;
}

} // namespace vora
