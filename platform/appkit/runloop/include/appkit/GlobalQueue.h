// A background work queue (the default-priority global queue): one worker, first in first out.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace twqz::appkit {

class GlobalQueue {
public:
    // The process's default queue.
    static GlobalQueue& Default();

    GlobalQueue() = default;
    // Shuts down.
    ~GlobalQueue();
    GlobalQueue(const GlobalQueue&) = delete;
    GlobalQueue& operator=(const GlobalQueue&) = delete;

    // Queues work; the worker starts with the first item. Refused (false)
    // while the queue is shut down.
    bool async(std::function<void()> work);
    // Waits for everything queued so far to have run.
    void drain();
    // Lets the running item finish, drops the rest and joins the worker.
    // Later async() calls are refused until reopen().
    void shutdown();
    void reopen();

private:
    void work();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    std::thread worker_;
    bool closed_ = false;
    bool busy_ = false;
};

} // namespace twqz::appkit
