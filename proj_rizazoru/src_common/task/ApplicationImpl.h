// The one agent of the process: its options, observers, thread and one-second loop.
#pragma once

#include <Poco/SharedPtr.h>
#include <Poco/Thread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "data/ApplicationObserver.h"
#include "data/MonitorObserver.h"
#include "task/ApplicationWorker.h"
#include "task/MainPollingTask.h"

namespace tw {
namespace rizazoru {

class ApplicationImpl {
public:
    ApplicationImpl();
    virtual ~ApplicationImpl();
    ApplicationImpl(const ApplicationImpl&) = delete;
    ApplicationImpl& operator=(const ApplicationImpl&) = delete;

    // Options back to their defaults, then the option file and the kept arguments.
    bool init();
    // Keeps the non-null arguments, then init(). 1.
    int initWithArgs(int argc, const char* const* argv);
    void setOption(const std::string& key, const std::string& value);
    // Takes the observer over; removeObserver() deletes it.
    void addObserver(ApplicationObserver* observer);
    void removeObserver(ApplicationObserver* observer);

    // 0 started (async) or ended normally; 1 when the thread already runs or the loop refused.
    int run(bool async);
    // The loop, on the agent thread or, for run(false), the caller's.
    int execute();
    // Ends the loop and waits for it; at once when it does not run.
    void exit();
    void pause();
    void resume();

    bool isInitialized() const;
    bool isStopped() const;
    task::MainPollingTask& pollingTask();

private:
    void setStopped(bool stopped);
    // Waits for the loop to release everything, then for the thread.
    void waitForLoopEnd();

    std::vector<std::string> arguments_;
    task::MainPollingTask pollingTask_;
    std::vector<Poco::SharedPtr<MonitorObserver>> observers_;
    std::atomic<bool> initialized_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> stopped_{true};
    std::mutex stopMutex_;
    std::condition_variable stopChanged_;
    ApplicationWorker worker_;
    Poco::Thread thread_;
    bool threadStarted_ = false;
};

// The agent every facade drives; null when there is none.
extern ApplicationImpl* sharedImpl;

} // namespace rizazoru
} // namespace tw
