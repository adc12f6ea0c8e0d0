// Scripts run on the main loop from any thread, inline on it; the path form; the two application queries; launch.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include "BridgeFixture.h"
#include "appkit/RunLoop.h"
#include "ypl/AnotherAppController.h"
#include "ypl/ScriptExecution.h"

using twqz::osa::Descriptor;
using twqz::osa::RunResult;

namespace {

// Forwards to the stand-in, noting the thread of every run; can make the launch script fail.
class RecordingHost : public twqz::osa::ScriptHost {
public:
    explicit RecordingHost(std::shared_ptr<twqz::osa::ScriptHost> inner) : inner_(std::move(inner)) {}
    bool compile(const std::string& source) override { return inner_->compile(source); }
    RunResult run(const std::string& source) override
    {
        {
            // Guards just the list, as runs come from the loop thread and from a test's own
            // thread. It is released before the script runs.
            std::lock_guard<std::mutex> g(mutex_);
            threads_.push_back(std::this_thread::get_id());
        }
        const RunResult r = inner_->run(source);
        // The failure is reported only after the inner host has run the script, so the application
        // is already up when the caller sees it. The match needs activate on a line of its own, as
        // in the launch script; "activate application" does not count.
        if (failActivate && source.find("\nactivate\n") != std::string::npos)
            return {};
        return r;
    }
    std::vector<twqz::osa::RunningApplication> runningApplications() override { return inner_->runningApplications(); }
    std::string applicationsFolder() override { return inner_->applicationsFolder(); }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> g(mutex_);
        return threads_;
    }
    bool failActivate = false;

private:
    std::shared_ptr<twqz::osa::ScriptHost> inner_;
    std::mutex mutex_;
    std::vector<std::thread::id> threads_;
};

class ScriptExecution : public BridgeFixture {
protected:
    // Replaces the host the base fixture installed with one that wraps it; the base destructor
    // uninstalls it.
    ScriptExecution() { twqz::osa::ScriptHost::install(recorder_); }

    std::shared_ptr<RecordingHost> recorder_ = std::make_shared<RecordingHost>(host_);
};

} // namespace

TEST(PathSeparator, ColonFormOfPosixPaths)
{
    // A slash becomes a colon, but a double slash gives a single colon, a trailing one is kept,
    // and the root alone gives an empty string.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/", ""},         {"/a/b", ":a:b"}, {"/Users/a/b.pdf", ":Users:a:b.pdf"}, {"", ""}, {"a/b", "a:b"},
        {"/a//b", ":a:b"}, {"/a/", ":a:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangePathSeparatorForAppleScript(c.path), c.expected) << c.path;
}

TEST_F(ScriptExecution, AWorkerWaitsUntilTheMainLoopHasRunItsScript)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> busy;
    // Occupies the loop until release is set. perform() has to return without waiting, or the test
    // would block here itself.
    twqz::appkit::RunLoop::Main().perform([&] {
        busy.set_value();
        released.wait();
    });
    // Without this wait the worker's script might get to the loop ahead of the blocking task.
    busy.get_future().wait();

    // Atomic because it is read while the worker is running; ok is read after join(), so a plain
    // bool will do.
    std::atomic<bool> returned{false};
    bool ok = false;
    std::thread worker([&] {
        ok = ExecuteAppleScriptWithSource("return 1\n");
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned);
    EXPECT_TRUE(host_->transcript().empty());
    // Must come before join(): the worker is waiting for the loop, and the loop for this.
    release.set_value();
    worker.join();

    EXPECT_TRUE(ok);
    EXPECT_EQ(host_->transcript(), std::vector<std::string>{"return 1\n"});
    EXPECT_EQ(recorder_->threads(), std::vector<std::thread::id>{loopThread()});
}

TEST_F(ScriptExecution, OnTheMainThreadAScriptRunsInline)
{
    bool ok = false;
    Descriptor result;
    // The caller here is the loop's own thread. Queuing the script and waiting for it would
    // deadlock, so it has to run inside the current task.
    twqz::appkit::RunLoop::Main().performAndWait([&] { ok = ExecuteAppleScriptWithSource("return 7\n", &result); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(result.int32Value(), 7);
    EXPECT_EQ(recorder_->threads(), std::vector<std::thread::id>{loopThread()});
}

TEST_F(ScriptExecution, ScriptObjectsRunWhereAsked)
{
    Descriptor result;
    EXPECT_TRUE(ExecuteAppleScriptWithSourceOnThread("return 3\n", &result));
    EXPECT_EQ(result.int32Value(), 3);

    AppleScript script("return 4\n");
    EXPECT_FALSE(script.isCompiled());
    // The first run compiles the script, and it stays on the calling thread rather than going
    // through the loop.
    EXPECT_TRUE(ExecuteAppleScript(&script, &result));
    EXPECT_TRUE(script.isCompiled());
    EXPECT_EQ(result.int32Value(), 4);
    ExecuteAppleScriptOnMainThread(&script);
    // A null script returns false and never gets to the host, so it adds no entry to the threads
    // noted.
    EXPECT_FALSE(ExecuteAppleScript(nullptr, &result));

    // The calling thread twice, the loop's once.
    EXPECT_EQ(recorder_->threads(),
              (std::vector<std::thread::id>{std::this_thread::get_id(), std::this_thread::get_id(), loopThread()}));
}

TEST_F(ScriptExecution, AScriptWithASyntaxErrorFailsAndRunsNothing)
{
    installApplication("", "Viewer");
    // An unknown command, an unclosed tell block, an unclosed string, an unknown escape and a
    // stray value after return. Where a good activate line comes first, a running Viewer would
    // reveal that part of the source had been executed.
    const char* broken[] = {
        "activate application \"Viewer\"\nfrobnicate\n",
        "activate application \"Viewer\"\ntell application \"Viewer\"\nactivate\n",
        "activate application \"Viewer\n",
        "activate application \"Vi\\ewer\"\n",
        "activate application \"Viewer\"\nreturn 1 2\n",
    };
    for (const char* source : broken) {
        // Preset so that a failed call can be seen to leave the caller's descriptor as it was.
        Descriptor result = Descriptor::integer(5);
        EXPECT_FALSE(ExecuteAppleScriptWithSource(source, &result)) << source;
        EXPECT_EQ(result.int32Value(), 5) << source;
    }
    EXPECT_TRUE(recorder_->threads().empty());
    EXPECT_TRUE(host_->runningApplications().empty());
    EXPECT_TRUE(host_->transcript().empty());
}

TEST_F(ScriptExecution, ApplicationQueriesSendTheirScripts)
{
    installApplication("Tools", "Viewer \"Pro\"", "2.5.1");
    // The query looks for a running process, not an installed application, so it is false at
    // first. Asking for the version starts the application, and the same query then succeeds.
    EXPECT_FALSE(IsApplicationExisting("Viewer \"Pro\""));
    EXPECT_EQ(GetApplicationVersion("Viewer \"Pro\""), "2.5.1");
    EXPECT_TRUE(IsApplicationExisting("Viewer \"Pro\""));
    EXPECT_EQ(GetApplicationVersion("Missing"), std::nullopt);

    EXPECT_EQ(takeScripts(), (std::vector<std::string>{
                                 "tell application \"System Events\"\n"
                                 "\tif exists application process \"Viewer \\\"Pro\\\"\" then return 1\n"
                                 "end tell\n"
                                 "return 0\n",
                                 "tell application \"Viewer \\\"Pro\\\"\"\n"
                                 "\treturn version\n"
                                 "end tell\n",
                                 "tell application \"System Events\"\n"
                                 "\tif exists application process \"Viewer \\\"Pro\\\"\" then return 1\n"
                                 "end tell\n"
                                 "return 0\n",
                                 "tell application \"Missing\"\n"
                                 "\treturn version\n"
                                 "end tell\n",
                             }));
}

TEST_F(ScriptExecution, ControllerLaunchActivateAndQuit)
{
    installApplication("Suite", "Viewer\\Two", "1.0");
    AnotherAppController viewer("Viewer\\Two");
    EXPECT_EQ(viewer.appName(), "Viewer\\Two");
    EXPECT_TRUE(viewer.launch());
    EXPECT_TRUE(viewer.activate());
    EXPECT_TRUE(viewer.quit());
    EXPECT_TRUE(host_->runningApplications().empty());
    // launch() sends a tell block and activate() a single line, each with the backslash in the
    // name doubled.
    EXPECT_EQ(takeScripts(), (std::vector<std::string>{"tell application \"Viewer\\\\Two\"\nactivate\nend tell",
                                                       "activate application \"Viewer\\\\Two\"\n",
                                                       "quit application \"Viewer\\\\Two\"\n"}));

    AnotherAppController missing("Not Installed");
    EXPECT_FALSE(missing.launch());
    EXPECT_FALSE(missing.activate());
}

TEST_F(ScriptExecution, ALaunchWhoseScriptFailsStillSucceedsWhenTheApplicationRuns)
{
    installApplication("", "Viewer");
    recorder_->failActivate = true;
    // Confirms that the host reports failure for the very text launch() sends.
    EXPECT_FALSE(ExecuteAppleScriptWithSource("tell application \"Viewer\"\nactivate\nend tell"));
    EXPECT_TRUE(AnotherAppController("Viewer").launch());
    // One run for the direct call and one for launch(), so the check that the application is
    // running sends no script of its own.
    EXPECT_EQ(recorder_->threads().size(), 2u);
}
