// The task every one-second tick runs, and the tick control the host uses: pause, resume, exit.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "task/TaskBase.h"

namespace tw {
namespace rizazoru {
namespace task {

class MainPollingTask : public TaskBase {
public:
    // What a tick does; false ends the loop.
    using TickWork = std::function<bool()>;

    MainPollingTask();
    ~MainPollingTask() override;

    // The tick's work: for now only what setTickWork() gave, true without any.
    bool runTask() override;

    // One tick: the work unless paused, then the exit when one was asked for (before or during).
    void onTimer();
    // No work from the next tick on; ends a running exchange and waits for the tick under way.
    void pause();
    void resume();
    // The next tick (or the end of this one) ends the loop.
    void exit();

    bool isEnabled() const;
    bool isBusy() const;

    // Replaces what each tick does (tests, and the pieces of the polling work yet to come).
    void setTickWork(TickWork work);

private:
    // Sets the busy flag when enabled, under the lock pause() takes, so a pause sees either the
    // tick's work or no work at all.
    bool startWork();
    void setBusy(bool busy);

    std::atomic<bool> enabled_{true};
    std::atomic<bool> busy_{false};
    std::mutex busyMutex_;
    std::condition_variable busyChanged_;
    std::mutex workMutex_;
    TickWork work_;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
