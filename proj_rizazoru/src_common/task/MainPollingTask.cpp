#include "task/MainPollingTask.h"

#include "utils/ClientSession.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

// Longer than any exchange can block the tick.
const std::chrono::seconds kLongestTick(TaskBase::kTimeoutSeconds + 20);

} // namespace

MainPollingTask::MainPollingTask() : TaskBase("MainPollingTask") { setWillExit(false); }

MainPollingTask::~MainPollingTask() = default;

bool MainPollingTask::runTask()
{
    TickWork work;
    {
        std::lock_guard<std::mutex> lock(workMutex_);
        work = work_;
    }
    return work ? work() : true;
}

void MainPollingTask::onTimer()
{
    if (!isWillExit() && startWork()) {
        bool keepGoing = false;
        try {
            keepGoing = run();
        } catch (...) {
            setBusy(false);
            throw;
        }
        if (!keepGoing)
            cancel();
        setBusy(false);
    }
    if (isWillExit()) {
        setWillExit(false);
        cancel();
    }
}

void MainPollingTask::pause()
{
    bool busy = false;
    {
        std::lock_guard<std::mutex> lock(busyMutex_);
        enabled_.store(false);
        busy = busy_.load();
    }
    // Also when the tick under way runs no exchange yet: the next one it starts ends at once.
    if (busy || GetRunningClientSession())
        abortClientSession();
    std::unique_lock<std::mutex> lock(busyMutex_);
    if (!busyChanged_.wait_for(lock, kLongestTick, [this] { return !busy_.load(); }))
        GetLogStream().warning() << "<MainPollingTask> The tick under way did not end; paused all the same."
                                 << std::endl;
}

void MainPollingTask::resume()
{
    clearPendingAbort();
    enabled_.store(true);
}

void MainPollingTask::exit() { setWillExit(true); }

bool MainPollingTask::isEnabled() const { return enabled_.load(); }

bool MainPollingTask::isBusy() const { return busy_.load(); }

void MainPollingTask::setTickWork(TickWork work)
{
    std::lock_guard<std::mutex> lock(workMutex_);
    work_ = std::move(work);
}

bool MainPollingTask::startWork()
{
    std::lock_guard<std::mutex> lock(busyMutex_);
    if (!enabled_.load())
        return false;
    busy_.store(true);
    return true;
}

void MainPollingTask::setBusy(bool busy)
{
    {
        std::lock_guard<std::mutex> lock(busyMutex_);
        busy_.store(busy);
    }
    busyChanged_.notify_all();
}

} // namespace task
} // namespace rizazoru
} // namespace tw
