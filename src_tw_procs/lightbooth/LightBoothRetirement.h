// Frees the light-booth jobs a clean-up let go while their worker still ran, each once its worker has ended.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "lightbooth/LightBoothAdjustmentProc.h"

class LightBoothRetirement {
public:
    static LightBoothRetirement& instance();

    // Cancels the job and frees it: at once when its worker is not running, else on a thread of its own once the
    // worker has ended, so that the caller (a connection's receive thread) is not held meanwhile.
    void retire(std::unique_ptr<LightBoothAdjustmentProc> job);

    // Waits until every job handed over has been freed.
    ~LightBoothRetirement();

private:
    LightBoothRetirement() = default;
    struct Freeing {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    // Joins the threads whose job is freed.
    void joinDone();

    std::mutex lock_;
    std::list<Freeing> freeing_;
};
