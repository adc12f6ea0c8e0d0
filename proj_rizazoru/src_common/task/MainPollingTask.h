// The task every one-second tick runs (settings, local watch, registration and report cadence) and its tick control.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "task/TaskBase.h"

namespace tw {
namespace rizazoru {
namespace task {

class ClientReportTask;
class SubPollingTask;

class MainPollingTask : public TaskBase {
public:
    // The local watch of every tick; its result is not used.
    using LocalWatch = std::function<void()>;
    // The client report of a polling tick; answers the report's status (1: register again).
    using ClientReport = std::function<int()>;

    MainPollingTask();
    ~MainPollingTask() override;

    // Reads the settings files on the first tick, runs the local watch, and on polling ticks
    // registers the PC or sends the client report. False ends the loop.
    bool runTask() override;
    // True when the settings files were read, now or on an earlier tick.
    bool initialize();
    // Advances the counter; true on a polling tick.
    bool checkPollingCount();

    // One tick: the work unless paused, then the exit when one was asked for (before or during).
    void onTimer();
    // No work from the next tick on; ends a running exchange and waits for the tick under way.
    void pause();
    void resume();
    // The next tick (or the end of this one) ends the loop.
    void exit();

    bool isEnabled() const;
    bool isBusy() const;

    bool isRegistered() const;

    // Tests put their own local watch or client report in place; an empty one brings back the real task.
    void setLocalWatch(LocalWatch watch);
    void setClientReport(ClientReport report);

private:
    // Sets the busy flag when enabled, under the lock pause() takes, so a pause sees either the
    // tick's work or no work at all.
    bool startWork();
    void setBusy(bool busy);
    // The test's report when one is in place, else one cycle of the real one.
    int clientReportStatus(const ClientReport& report);

    std::atomic<bool> enabled_{true};
    std::atomic<bool> busy_{false};
    std::mutex busyMutex_;
    std::condition_variable busyChanged_;
    bool registered_ = false;
    bool needsInitialize_ = true;
    bool initialProcessPosted_ = false;
    unsigned int pollingCounter_;
    std::mutex workMutex_;
    LocalWatch localWatch_;
    ClientReport clientReport_;
    // Made with the task, so the watch's counters start from the options at that moment.
    std::unique_ptr<SubPollingTask> subPollingTask_;
    // Keeps its detail flag and failure count from cycle to cycle.
    std::unique_ptr<ClientReportTask> clientReportTask_;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
