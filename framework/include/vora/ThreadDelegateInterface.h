// The work a vora::Thread runs: prepare, body, and the request to finish.
#pragma once

namespace vora {

class ThreadDelegateInterface {
public:
    virtual ~ThreadDelegateInterface() = default;
    // On the thread calling begin(), before the worker starts.
    virtual void willBegin() {}
    // The body, on the worker.
    virtual int proc() = 0;
    // On the thread calling end(), before the worker is joined.
    virtual void willEnd() {}
};

} // namespace vora
