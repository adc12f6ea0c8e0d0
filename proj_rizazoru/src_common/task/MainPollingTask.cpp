/*
 * Drives the agent's periodic work. onTimer runs one tick: runTask loads the settings until that
 * is done, runs the local watch, and on polling ticks registers the PC or sends the client report.
 * startWork, setBusy and pause share busyMutex_, so a pause either stops a tick before its work or
 * waits for it to end. The two replaceable functions have a mutex of their own.
 */
#include "task/MainPollingTask.h"

#include <Poco/NotificationCenter.h>

#include "config/Config.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "config/Proxy.h"
#include "data/InitialProcessNotification.h"
#include "task/ClientReportTask.h"
#include "task/RegisterPCTask.h"
#include "task/SubPollingTask.h"
#include "utils/ClientSession.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

// Longer than any exchange can block the tick.
const std::chrono::seconds kLongestTick(TaskBase::kTimeoutSeconds + 20);

} // namespace

MainPollingTask::MainPollingTask()
    : TaskBase("MainPollingTask"), pollingCounter_(config::DetailConfig::Inst().PollingInterval.value),
      subPollingTask_(std::make_unique<SubPollingTask>()), clientReportTask_(std::make_unique<ClientReportTask>())
{
    setWillExit(false);
}

MainPollingTask::~MainPollingTask() = default;

bool MainPollingTask::initialize()
{
    if (!needsInitialize_)
        return true;
    const config::DetailConfig& options = config::DetailConfig::Inst();
    // Without a proxy file there is no proxy.
    config::Proxy::Inst().load(options.ProxyFile.value);
    // On failure needsInitialize_ stays true, so the next call tries again unless runTask clears
    // it.
    if (!config::Connection::Inst().load(options.ConnectionFile.value)) {
        if (options.RunWithoutConnectionFile.value)
            GetLogStream().information() << "<Application> Run without Connection file." << std::endl;
        return false;
    }
    registered_ = config::Config::Inst().load(options.ConfigFile.value);
    pollingCounter_ = options.PollingInterval.value;
    needsInitialize_ = false;
    GetLogStream().information() << "----------" << std::endl;
    return true;
}

// Since the counter starts at the interval, the first call polls. With an interval of 60, the
// counter goes from 60 to 0 and polls, then counts 1 to 59 without polling, and the next call
// polls again: once every 60 ticks. An interval of 0 or 1 polls on every tick.
bool MainPollingTask::checkPollingCount()
{
    const unsigned int next = pollingCounter_ + 1;
    if (next < config::DetailConfig::Inst().PollingInterval.value) {
        pollingCounter_ = next;
        return false;
    }
    pollingCounter_ = 0;
    return true;
}

bool MainPollingTask::runTask()
{
    const config::DetailConfig& options = config::DetailConfig::Inst();
    if (!initialize()) {
        if (!options.RunWithoutConnectionFile.value)
            return false;
        // Not tried again in this run; this tick still counts as the first polling tick.
        needsInitialize_ = false;
        pollingCounter_ = options.PollingInterval.value;
    }
    LocalWatch watch;
    ClientReport report;
    {
        // Copied so that the functions run without the lock; a setter called meanwhile takes
        // effect on the next tick.
        std::lock_guard<std::mutex> lock(workMutex_);
        watch = localWatch_;
        report = clientReport_;
    }
    if (watch)
        watch();
    else
        subPollingTask_->run();
    if (!checkPollingCount())
        return true;

    config::Connection& connection = config::Connection::Inst();
    if (connection.loaded) {
        if (!registered_) {
            RegisterPCTask registration;
            const bool keepGoing = registration.run();
            registered_ = !registration.isCancelled();
            if (!keepGoing) {
                if (!options.RunWithoutConnectionFile.value)
                    return false;
                // Stops registration and reports on later ticks too, while the local watch goes
                // on.
                connection.loaded = false;
            }
        }
        // A registration that just succeeded is followed by a report in the same tick. Status 1
        // clears the flag, so the PC registers again on the next polling tick.
        if (registered_ && clientReportStatus(report) == 1)
            registered_ = false;
    }
    if (!initialProcessPosted_) {
        initialProcessPosted_ = true;
        Poco::NotificationCenter::defaultCenter().postNotification(new InitialProcessNotification);
    }
    return true;
}

int MainPollingTask::clientReportStatus(const ClientReport& report)
{
    if (report)
        return report();
    clientReportTask_->run();
    return clientReportTask_->status.value;
}

void MainPollingTask::onTimer()
{
    if (!isWillExit() && startWork()) {
        bool keepGoing = false;
        try {
            keepGoing = run();
        } catch (...) {
            // Without this, an exception would leave the task marked busy and a later pause would
            // wait out its whole time limit.
            setBusy(false);
            throw;
        }
        if (!keepGoing)
            cancel();
        setBusy(false);
    }
    if (isWillExit()) {
        // The exit request is used up here, whether it came before the tick's work or during it.
        setWillExit(false);
        cancel();
    }
}

// Must not be called from within the tick's own work: busy_ is cleared only after that work
// returns, so the wait would last until its time limit.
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
    // Cleared before ticks are enabled again; otherwise an abort left over from pause would end
    // the first exchange after the resume.
    clearPendingAbort();
    enabled_.store(true);
}

void MainPollingTask::exit() { setWillExit(true); }

bool MainPollingTask::isEnabled() const { return enabled_.load(); }

bool MainPollingTask::isBusy() const { return busy_.load(); }

bool MainPollingTask::isRegistered() const { return registered_; }

void MainPollingTask::setLocalWatch(LocalWatch watch)
{
    std::lock_guard<std::mutex> lock(workMutex_);
    localWatch_ = std::move(watch);
}

void MainPollingTask::setClientReport(ClientReport report)
{
    std::lock_guard<std::mutex> lock(workMutex_);
    clientReport_ = std::move(report);
}

bool MainPollingTask::startWork()
{
    // The check and the busy mark happen under one lock, so pause cannot slip in between and miss
    // a tick that is about to work.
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
