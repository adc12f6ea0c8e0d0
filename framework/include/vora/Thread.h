// Joinable worker thread with a 10 MiB stack that runs a delegate.
#pragma once
#include "vora/ThreadDelegateInterface.h"
#include "vora/Uncopyable.h"

namespace vora {

class ThreadImpl;

class Thread : Uncopyable {
public:
    static constexpr unsigned long kStackSize = 0xA00000ul;

    Thread();
    // Joins a worker its owner forgot to end (the worker would otherwise use freed state).
    ~Thread();

    // False when a worker is already running or the platform cannot create one.
    bool begin(ThreadDelegateInterface* delegate);
    // Asks the delegate to finish and joins the worker. False only when called
    // from the worker itself, which cannot join itself; the worker stays joinable.
    bool end();
    unsigned long getID() const;

private:
    ThreadImpl* impl_;
};

} // namespace vora
