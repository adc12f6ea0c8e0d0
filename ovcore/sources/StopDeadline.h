// A bound on the core's stop: a stop that has not finished in time ends the process where it stands.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StopDeadline {
public:
    // What a stop that ran out of time exits with: the core is gone, but it left work unfinished.
    static const int kForcedStatus = 3;

    // Starts counting. Unless finish() comes first, after budgetMs (real time) it runs beforeExit,
    // says so on standard error and ends the process with kForcedStatus, whatever the other threads
    // hold: nothing of theirs is freed under them. beforeExit must not wait for them either.
    StopDeadline(double budgetMs, std::function<void()> beforeExit);
    // Finishes.
    ~StopDeadline();
    StopDeadline(const StopDeadline&) = delete;
    StopDeadline& operator=(const StopDeadline&) = delete;

    // The stop is complete: the count ends at once.
    void finish();

private:
    void watch(double budgetMs);

    std::function<void()> beforeExit_;
    std::mutex lock_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread watcher_;
};
