// Platform side of vora::Thread: the delegate bookkeeping, with the platform steps abstract.
#pragma once
#include <atomic>

#include "vora/ThreadDelegateInterface.h"

namespace vora {

class ThreadImpl {
public:
    virtual ~ThreadImpl() = default;
    bool begin(ThreadDelegateInterface* delegate);
    bool end();
    virtual unsigned long getId() const = 0;

protected:
    virtual bool doBegin() = 0;
    // False when the worker cannot be joined from the calling thread.
    virtual bool doEnd() = 0;
    static void* RootProc(void* self);

    // The delegate as begin/end see it (null when no worker is wanted).
    std::atomic<ThreadDelegateInterface*> delegate_{nullptr};
    // The delegate the worker runs; fixed while a worker exists.
    ThreadDelegateInterface* workerDelegate_ = nullptr;
};

} // namespace vora
