// The process's one wait for an analog monitor to finish its automatic adjustment, and the finish event it sends.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "caljob/ConnectionHandle.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class AutoAdjustWaitingThread : public vora::ThreadDelegateInterface {
public:
    // Polls while the monitor adjusts, at most this many times, this far apart.
    static constexpr int kMaxPolls = 100;
    static constexpr double kPollMs = 100;

    AutoAdjustWaitingThread();
    ~AutoAdjustWaitingThread() override;

    // The one instance of the process.
    static AutoAdjustWaitingThread& instance();

    // Ends the running wait (its event is sent), calls `reply`, then starts a wait for this
    // connection's monitor; kind 0 size, 1 range. Two callers at once run one after the other.
    void restart(void* mediator, int kind, const std::string& serial, const std::string& product,
                 const std::function<void()>& reply);
    // Ends the running wait, if any.
    void finish();

    int proc() override;

private:
    // The connection that started the wait: its finish event is dropped once that connection ended.
    ConnectionHandle connection;
    int kind;
    std::string serial;
    std::string product;
    vora::Thread thread;
    std::mutex restartLock_;
};
