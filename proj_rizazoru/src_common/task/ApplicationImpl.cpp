/*
 * Drives the agent's loop from start to shutdown. After init(), run() applies the options and the
 * logger, then calls execute() itself or starts a thread whose worker does. execute() ticks the
 * polling task until that task is cancelled, then releases the monitors and the logger. exit()
 * comes from another thread: it cancels the polling task and waits until stopped_ is set. running_
 * admits one loop at a time, while stopped_ tells waiters that its cleanup is over.
 */
#include "task/ApplicationImpl.h"

#include <Poco/NotificationCenter.h>

#include <chrono>
#include <exception>
#include <functional>
#include <utility>

#include "clock/Clock.h"
#include "config/DetailConfig.h"
#include "device/MonitorControl.h"
#include "dxlock/dxlock.h"
#include "utils/ClientSession.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {

ApplicationImpl* sharedImpl = nullptr;

namespace {

// Longer than any exchange can hold a tick, plus the sleep between ticks.
const std::chrono::seconds kLongestLoopEnd(task::TaskBase::kTimeoutSeconds + 20);

// Clears the running flag and sets the stopped flag on every way out of the loop.
class LoopEnd {
public:
    LoopEnd(std::atomic<bool>& running, std::function<void()> stop) : running_(running), stop_(std::move(stop)) {}
    ~LoopEnd()
    {
        // The running flag goes first: a caller woken by the stopped flag may start a new loop at
        // once, and execute() would refuse it while running_ was still true.
        running_.store(false);
        stop_();
    }
    LoopEnd(const LoopEnd&) = delete;
    LoopEnd& operator=(const LoopEnd&) = delete;

private:
    std::atomic<bool>& running_;
    std::function<void()> stop_;
};

void logFailure(const char* what) { GetLogStream().error() << "<Application> " << what << std::endl; }

} // namespace

ApplicationImpl::ApplicationImpl() : worker_(this) { thread_.setName("RizAzoru"); }

ApplicationImpl::~ApplicationImpl()
{
    if (!stopped_.load()) {
        pollingTask_.exit();
        task::TaskBase::abortClientSession();
    }
    // A loop that has already stopped may still have a thread to join, so the stopped flag alone
    // does not allow skipping the wait.
    if (!stopped_.load() || threadStarted_)
        waitForLoopEnd();
    for (Poco::SharedPtr<MonitorObserver>& observer : observers_)
        observer->removeFrom(Poco::NotificationCenter::defaultCenter());
    observers_.clear();
}

bool ApplicationImpl::init()
{
    config::DetailConfig& options = config::DetailConfig::Inst();
    options.load(config::DetailConfig::DefaultFilePath(false));
    const bool result = options.loadFromArguments(arguments_);
    // Set even when the arguments were not accepted, so execute() will run after a failed init();
    // only the return value tells the difference.
    initialized_.store(true);
    return result;
}

int ApplicationImpl::initWithArgs(int argc, const char* const* argv)
{
    arguments_.clear();
    for (int i = 0; argv != nullptr && i < argc; ++i)
        if (argv[i] != nullptr)
            arguments_.emplace_back(argv[i]);
    init();
    return 1;
}

void ApplicationImpl::setOption(const std::string& key, const std::string& value)
{
    config::DetailConfig::Inst().setOption(key, value);
}

void ApplicationImpl::addObserver(ApplicationObserver* observer)
{
    Poco::SharedPtr<MonitorObserver> wrapper(new MonitorObserver(observer));
    observers_.push_back(wrapper);
    wrapper->addTo(Poco::NotificationCenter::defaultCenter());
}

void ApplicationImpl::removeObserver(ApplicationObserver* observer)
{
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if ((*it)->observer() == observer) {
            (*it)->removeFrom(Poco::NotificationCenter::defaultCenter());
            // Erasing invalidates the iterator, so the search ends here. Only the first wrapper of
            // this observer is removed.
            observers_.erase(it);
            return;
        }
    }
}

int ApplicationImpl::run(bool async)
{
    if (thread_.isRunning())
        return 1;
    config::DetailConfig& options = config::DetailConfig::Inst();
    options.validate();
    SetupLogger(options.LogFile.value, false, true);
    SetLogLevel(options.LogLevel.value);
    if (!async)
        return execute();
    // A finished thread is joined before the next one starts.
    if (threadStarted_)
        thread_.join();
    // Cleared before the thread starts, so that an exit() arriving before execute() gets going
    // waits for the loop instead of taking it for ended.
    setStopped(false);
    thread_.start(worker_);
    threadStarted_ = true;
    return 0;
}

int ApplicationImpl::execute()
{
    GetLogStream().information() << "----------" << std::endl;
    GetLogStream().information() << "<Application> Run." << std::endl;
    if (!initialized_.load()) {
        GetLogStream().warning() << "<Application> Not initialized yet." << std::endl;
        // run(true) has already cleared the flag; left that way, a later exit() would wait out the
        // whole time limit.
        setStopped(true);
        return 1;
    }
    bool idle = false;
    // The exchange lets exactly one of several simultaneous callers through. The loser leaves
    // stopped_ alone because it describes the loop that is running.
    if (!running_.compare_exchange_strong(idle, true)) {
        GetLogStream().warning() << "<Application> Already launched." << std::endl;
        return 1;
    }
    setStopped(false);
    // Created after both refusals and before any monitor work, so its destructor runs last:
    // waiters are released only after the monitors, DXL and the logger.
    LoopEnd end(running_, [this] {
        // An abort that found no exchange belongs to this run only.
        task::TaskBase::clearPendingAbort();
        setStopped(true);
    });

    // Read once, so that the release after the loop mirrors the setup before it even if the option
    // changes meanwhile.
    const bool manageMonitors = config::DetailConfig::Inst().EnableMonitorManagement.value;
    if (manageMonitors) {
        try {
            device::MonitorControl::GetMonitors(true);
        } catch (const std::exception& e) {
            logFailure(e.what());
        }
        // A failure here does not stop the agent. A timeout is not even logged, and other errors
        // are logged as unsigned: -1 becomes 4294967295.
        const int32_t result = DXLInit();
        if (result < 0 && result != DXL_ERR_TIMEOUT)
            GetLogStream().error() << "<Application> Initialization error : " << static_cast<uint32_t>(result)
                                   << std::endl;
    }
    // Cancellation left by an earlier exit() would end this loop after its first tick.
    pollingTask_.clearCancelled();
    task::TaskBase::clearPendingAbort();

    twqz::clock::wait(100);
    while (running_.load()) {
        // A tick that throws ends only itself: the loop, and with it exit(), must go on.
        try {
            pollingTask_.onTimer();
        } catch (const std::exception& e) {
            logFailure(e.what());
        } catch (...) {
            logFailure("A tick failed.");
        }
        if (pollingTask_.isCancelled())
            break;
        if (twqz::clock::stopping()) {
            // The jump skips the sleep but not the next tick: onTimer() is called once more before
            // the cancellation check can leave the loop.
            pollingTask_.exit();
            continue;
        }
        // The pause follows the tick, so ticks do not keep a fixed rate: one that takes 3 seconds
        // puts the next start about 4 seconds after its own.
        twqz::clock::wait(1000);
    }

    if (manageMonitors) {
        try {
            device::MonitorControl::ReleaseMonitors();
        } catch (const std::exception& e) {
            logFailure(e.what());
        }
        DXLRelease();
    }
    GetLogStream().information() << "<Application> Exit." << std::endl;
    ReleaseLogger();
    return 0;
}

void ApplicationImpl::exit()
{
    // The loop is over and the thread has finished, so only the join is left. Calling exit() twice
    // is therefore harmless.
    if (stopped_.load() && !thread_.isRunning()) {
        if (threadStarted_) {
            thread_.join();
            threadStarted_ = false;
        }
        return;
    }
    // Exit first: an exchange that starts after the abort then sends nothing.
    pollingTask_.exit();
    // Abort only when something is under way; with nothing to abort, the request would stay
    // pending until the loop clears it.
    if (GetRunningClientSession() || pollingTask_.isBusy())
        task::TaskBase::abortClientSession();
    // Must not be reached on the loop's own thread, since stopped_ is set only once execute()
    // returns.
    waitForLoopEnd();
}

void ApplicationImpl::pause()
{
    pollingTask_.pause();
    GetLogStream().information() << "<Application> Pause." << std::endl;
}

void ApplicationImpl::resume()
{
    pollingTask_.resume();
    GetLogStream().information() << "<Application> Resume." << std::endl;
}

bool ApplicationImpl::isInitialized() const { return initialized_.load(); }

bool ApplicationImpl::isStopped() const { return stopped_.load(); }

task::MainPollingTask& ApplicationImpl::pollingTask() { return pollingTask_; }

void ApplicationImpl::setStopped(bool stopped)
{
    {
        // Storing under the mutex keeps a waiter from testing the flag, missing the notification
        // and then sleeping until the time limit.
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopped_.store(stopped);
    }
    stopChanged_.notify_all();
}

void ApplicationImpl::waitForLoopEnd()
{
    {
        std::unique_lock<std::mutex> lock(stopMutex_);
        if (!stopChanged_.wait_for(lock, kLongestLoopEnd, [this] { return stopped_.load(); }))
            logFailure("The loop did not end in time.");
    }
    // The join has its own limit, so the two waits together can take twice kLongestLoopEnd. If it
    // fails, threadStarted_ stays true and a later call tries again. After run(false) there is no
    // thread to join.
    if (threadStarted_ && thread_.tryJoin(static_cast<long>(
                              std::chrono::duration_cast<std::chrono::milliseconds>(kLongestLoopEnd).count())))
        threadStarted_ = false;
}

} // namespace rizazoru
} // namespace tw
