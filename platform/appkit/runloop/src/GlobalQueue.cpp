/*
 * Runs queued work one item at a time on a thread started by the first async(). The mutex guards
 * the queue, the flags and the thread handle, and one condition variable serves both the waiting
 * worker and drain(). After shutdown() the queue refuses work until reopen(), and the next async()
 * then starts a new worker.
 */
#include "appkit/GlobalQueue.h"

#include <cstdio>
#include <exception>

namespace twqz::appkit {

GlobalQueue& GlobalQueue::Default()
{
    static GlobalQueue queue;
    return queue;
}

GlobalQueue::~GlobalQueue() { shutdown(); }

bool GlobalQueue::async(std::function<void()> work)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (closed_)
        return false;
    queue_.push_back(std::move(work));
    if (!worker_.joinable())
        worker_ = std::thread([this] { this->work(); });
    changed_.notify_all();
    return true;
}

void GlobalQueue::drain()
{
    std::unique_lock<std::mutex> hold(lock_);
    // An item leaves queue_ before it runs, so busy_ is needed too. Without a worker nothing can
    // be pending, and the wait ends at once.
    changed_.wait(hold, [this] { return (queue_.empty() && !busy_) || !worker_.joinable(); });
}

void GlobalQueue::shutdown()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> hold(lock_);
        closed_ = true;
        queue_.clear();
        // The handle is taken out under the lock but joined after its release, since the worker
        // needs the lock to finish.
        worker.swap(worker_);
        changed_.notify_all();
    }
    if (worker.joinable())
        worker.join();
}

void GlobalQueue::reopen()
{
    std::lock_guard<std::mutex> hold(lock_);
    closed_ = false;
}

void GlobalQueue::work()
{
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return closed_ || !queue_.empty(); });
        if (closed_)
            break;
        auto item = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Unlocked so that the item may call async() itself.
        hold.unlock();
        try {
            item();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "background work failed: %s\n", e.what());
        }
        hold.lock();
        busy_ = false;
        changed_.notify_all();
    }
    busy_ = false;
    changed_.notify_all();
}

} // namespace twqz::appkit
