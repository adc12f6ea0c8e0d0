// twqz_ovcore: the background core host. Runs the frame with its plug-ins until SIGTERM or SIGINT.
#include <signal.h>

#include <cstdio>
#include <exception>

#include "OVCAppDelegate.h"
#include "appkit/RunLoop.h"
#include "vora/MainThread.h"

int main(int argc, char** argv)
{
    using twqz::appkit::RunLoop;
    RunLoop& loop = RunLoop::Main();
    loop.stopOnSignals({SIGTERM, SIGINT});
    vora::SetMainThreadRunner([&loop](const std::function<void()>& work) { loop.performAndWait(work); });
    int status = 0;
    {
        OVCAppDelegate delegate;
        try {
            delegate.applicationDidFinishLaunching(argc, argv);
            loop.run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "twqz_ovcore: %s\n", e.what());
            status = 1;
        }
        delegate.applicationWillTerminate();
    }
    vora::SetMainThreadRunner(vora::MainThreadRunner());
    loop.restoreSignals();
    return status;
}
