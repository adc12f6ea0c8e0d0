// twqz_ovcore: the background core host. Runs the frame with its plug-ins until SIGTERM or SIGINT.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "OVCAppDelegate.h"
#include "StopDeadline.h"
#include "appkit/RunLoop.h"
#include "ovframe/OVFrame.h"
#include "vora/MainThread.h"

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>) && (defined(__SANITIZE_ADDRESS__) || defined(__has_feature))
#include <sanitizer/lsan_interface.h>
#define TWQZ_LEAK_CHECK 1
#endif
#endif

namespace {

// What a stop may take before the process leaves without the threads that did not end.
const double kStopBudgetMs = 3000;

} // namespace

int main(int argc, char** argv)
{
    using twqz::appkit::RunLoop;
    RunLoop& loop = RunLoop::Main();
    loop.stopOnSignals({SIGTERM, SIGINT});
    vora::SetMainThreadRunner([&loop](const std::function<void()>& work) { loop.performAndWait(work); });
    int status = 0;
    std::unique_ptr<StopDeadline> deadline;
    {
        OVCAppDelegate delegate;
        try {
            delegate.applicationDidFinishLaunching(argc, argv);
            loop.run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "twqz_ovcore: %s\n", e.what());
            status = 1;
        }
        // Whatever a connection or a job is doing, the stop ends in time; front ends see the
        // server gone either way.
        deadline = std::make_unique<StopDeadline>(kStopBudgetMs, [] { OVFrameRemovePortFile(); });
        delegate.applicationWillTerminate();
    }
    vora::SetMainThreadRunner(vora::MainThreadRunner());
    loop.restoreSignals();
    deadline->finish();
    // A worker that a plug-in could not end within its bound may still be running: the exit handlers
    // would free the libraries under it. The port file goes now; the world files are replaced whole on
    // every change; so leave without the exit handlers.
    OVFrameRemovePortFile();
#ifdef TWQZ_LEAK_CHECK
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    _exit(status);
}
