// A stand-in for the host's main thread in tests: work handed over from other threads waits until the main thread runs
// it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace twqz_test {

class MainThreadQueue {
public:
    // The calling thread is the main thread until setMain() says otherwise.
    MainThreadQueue() : main_(std::this_thread::get_id()) {}

    void setMain(std::thread::id main);
    // Synchronous, like the frame's hand-over: at once on the main thread, else queued and waited for.
    void runSync(const std::function<void()>& work);
    // On the main thread: runs the next queued item, waiting up to `wait` for one; false when none came.
    bool runOne(std::chrono::milliseconds wait);
    // Ends a waiting runOne() at once.
    void wake();

    int ran() const;    // items run from the queue
    int direct() const; // items run at once on the main thread

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    std::thread::id main_;
    bool woken_ = false;
    int ran_ = 0;
    int direct_ = 0;
};

} // namespace twqz_test
