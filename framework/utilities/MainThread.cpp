/*
 * Passes work to the installed runner, or runs it on the calling thread when none is set.
 */
#include "vora/MainThread.h"

#include <mutex>

namespace vora {

namespace {

std::mutex& runnerLock()
{
    static std::mutex lock;
    return lock;
}

MainThreadRunner& installedRunner()
{
    static MainThreadRunner runner;
    return runner;
}

} // namespace

void SetMainThreadRunner(MainThreadRunner runner)
{
    std::lock_guard<std::mutex> hold(runnerLock());
    installedRunner() = std::move(runner);
}

void RunOnMainThread(const std::function<void()>& work)
{
    MainThreadRunner runner;
    {
        // The runner is copied so that the lock is free again before the work runs, which may
        // itself come back here.
        std::lock_guard<std::mutex> hold(runnerLock());
        runner = installedRunner();
    }
    if (runner)
        runner(work);
    else
        work();
}

} // namespace vora
