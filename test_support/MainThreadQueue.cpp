/*
 * Lets a test thread play the main thread: runSync queues work and blocks until a runOne call has
 * run it, or runs it at once when called on the registered thread. mutex_ guards the state but is
 * released while work runs, so work may use the queue itself.
 */
#include "twqz_test/MainThreadQueue.h"

namespace twqz_test {

void MainThreadQueue::setMain(std::thread::id main)
{
    std::lock_guard<std::mutex> hold(mutex_);
    main_ = main;
}

void MainThreadQueue::runSync(const std::function<void()>& work)
{
    std::unique_lock<std::mutex> hold(mutex_);
    if (std::this_thread::get_id() == main_) {
        ++direct_;
        hold.unlock();
        work();
        return;
    }
    bool done = false;
    // The captured references stay valid because this frame blocks until done is set; without a
    // runOne call it waits forever.
    queue_.push_back([&] {
        work();
        std::lock_guard<std::mutex> inner(mutex_);
        done = true;
        changed_.notify_all();
    });
    changed_.notify_all();
    changed_.wait(hold, [&] { return done; });
}

bool MainThreadQueue::runOne(std::chrono::milliseconds wait)
{
    std::function<void()> work;
    {
        std::unique_lock<std::mutex> hold(mutex_);
        // woken_ persists, so a wake() that arrives before this wait still ends it.
        changed_.wait_for(hold, wait, [this] { return woken_ || !queue_.empty(); });
        woken_ = false;
        if (queue_.empty())
            return false;
        work = std::move(queue_.front());
        queue_.pop_front();
        ++ran_;
    }
    work();
    return true;
}

void MainThreadQueue::wake()
{
    std::lock_guard<std::mutex> hold(mutex_);
    woken_ = true;
    changed_.notify_all();
}

int MainThreadQueue::ran() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return ran_;
}

int MainThreadQueue::direct() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return direct_;
}

} // namespace twqz_test
