// vora::Thread on a joinable POSIX thread.
#pragma once
#include <pthread.h>

#include "ThreadImpl.h"

namespace vora {

class ThreadImplUnix : public ThreadImpl {
public:
    ThreadImplUnix() = default;
    ~ThreadImplUnix() override;
    unsigned long getId() const override;

protected:
    bool doBegin() override;
    bool doEnd() override;

private:
    // Guards the handle: the worker itself may ask for it while begin() is still storing it.
    mutable pthread_mutex_t handleLock_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_t handle_{};
    bool hasHandle_ = false;
};

} // namespace vora
