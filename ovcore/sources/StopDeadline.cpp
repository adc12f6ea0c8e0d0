#include "StopDeadline.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

StopDeadline::StopDeadline(double budgetMs, std::function<void()> beforeExit) : beforeExit_(std::move(beforeExit))
{
    watcher_ = std::thread([this, budgetMs] { watch(budgetMs); });
}

StopDeadline::~StopDeadline() { finish(); }

void StopDeadline::finish()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        done_ = true;
    }
    finished_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
}

void StopDeadline::watch(double budgetMs)
{
    {
        std::unique_lock<std::mutex> hold(lock_);
        if (finished_.wait_for(hold, std::chrono::duration<double, std::milli>(budgetMs), [this] { return done_; }))
            return;
    }
    if (beforeExit_)
        beforeExit_();
    // Straight to the descriptor: a stuck thread may hold the lock of the stdio stream.
    char message[160];
    int n = std::snprintf(message, sizeof message,
                          "twqz_ovcore: the stop did not finish within %.0f ms; leaving what still runs\n", budgetMs);
    if (n > 0) {
        ssize_t ignored = ::write(2, message, std::strlen(message));
        (void)ignored;
    }
    // No destructor runs: the threads that did not end still use what they hold.
    ::_exit(kForcedStatus);
}
