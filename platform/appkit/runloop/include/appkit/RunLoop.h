// The application's run loop: a work queue for the main thread, descriptor sources and a stop on signals.
#pragma once
#include <signal.h>

#include <atomic>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <thread>

namespace twqz::appkit {

class RunLoop {
public:
    // The process's main run loop; its thread is the one that calls run().
    static RunLoop& Main();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Serves work and sources on the calling thread until stop(). Work still
    // queued when it ends runs before it returns.
    void run();
    // Any thread, also before run(): the next (or current) run() returns.
    void stop();
    bool isRunning() const;
    // True on the thread inside run().
    bool isLoopThread() const;

    // Queues work for the loop's thread.
    void perform(std::function<void()> work);
    // Runs work on the loop's thread and returns once it has run; at once when
    // called there, and on the calling thread when no run() is in progress.
    void performAndWait(const std::function<void()>& work);

    // onReadable runs on the loop's thread whenever fd can be read. Returns an
    // id for removeSource; the descriptor stays the caller's.
    int addSource(int fd, std::function<void()> onReadable);
    void removeSource(int id);

    // A signal of the list makes run() return (the handler only wakes the
    // loop). The old handlers come back with restoreSignals().
    void stopOnSignals(std::initializer_list<int> signals);
    void restoreSignals();
    // The last signal that stopped the loop, 0 when none.
    int stopSignal() const { return stopSignal_; }

private:
    struct Source {
        int fd;
        std::function<void()> onReadable;
    };
    void wake();
    void drainWake();
    bool runQueued();

    mutable std::mutex lock_;
    std::deque<std::function<void()>> queue_;
    std::map<int, Source> sources_;
    int nextSource_ = 1;
    bool running_ = false;
    bool stopRequested_ = false;
    std::thread::id loopThread_;
    int wakeFd_ = -1;
    std::atomic<int> stopSignal_{0};
    std::map<int, struct ::sigaction*> savedActions_;
};

} // namespace twqz::appkit
