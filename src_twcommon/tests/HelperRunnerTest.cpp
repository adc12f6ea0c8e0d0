// The helper-tool runner: exact command lines without a shell, exit status, output in pieces, the main thread.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "twcommon/ProfileHelperRunner.h"
#include "twqz_test/MainThreadQueue.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"
#include "vora/MainThread.h"

namespace {

class HelperRunner : public ::testing::Test {
protected:
    // Holds the arguments of the last run only, as the tool rewrites the file each time; empty
    // when no tool has run.
    std::string recorded() const
    {
        std::ifstream in(args);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sets exit status, output and piece size for the following runs. An empty chunk makes the
    // tool write its output in one go.
    void behave(const std::string& status, const std::string& output = "", const std::string& chunk = "")
    {
        // The old settings go first: each puts back what it found.
        status_.reset(), output_.reset(), chunk_.reset();
        status_ = std::make_unique<twqz_test::ScopedEnv>("TWCOMMON_DOUBLE_STATUS", status);
        output_ = std::make_unique<twqz_test::ScopedEnv>("TWCOMMON_DOUBLE_OUTPUT", output);
        chunk_ = std::make_unique<twqz_test::ScopedEnv>("TWCOMMON_DOUBLE_CHUNK", chunk);
    }

    // Order matters: args is a path in this folder, and argsEnv publishes that path.
    twqz_test::TempDir dir;
    std::string args = dir.file("args");
    twqz_test::ScopedEnv argsEnv{"TWCOMMON_DOUBLE_ARGS", args};
    std::unique_ptr<twqz_test::ScopedEnv> status_, output_, chunk_;
    const char* tool = TWCOMMON_HELPER_DOUBLE;
};

TEST_F(HelperRunner, CommandLinesAreExactAndNeverGoThroughAShell)
{
    behave("0", "/p.icc");
    const std::string marker = dir.file("ran");
    // Holds a space, a semicolon and both forms of command substitution. A shell would split it
    // and create the marker file; without one it arrives as a single argument.
    const std::string path = "/tmp/a b;$(touch " + marker + ")`touch " + marker + "`.icc";
    EXPECT_TRUE(ApplyProfileWithSerialWithSubProcess(tool, "1234 5", "RK\"122'", path.c_str()));
    EXPECT_EQ(recorded(), "ApplyICCProfile\n1234 5\nRK\"122'\n" + path + "\n");

    // The buffer is input as well as output: its text goes to the tool as the last argument, and
    // the answer then replaces it.
    char buffer[64] = "caller's text";
    EXPECT_TRUE(GetAppiledProfileWithSerialWithSubProcess(tool, "10000001", "RK122", buffer, sizeof buffer));
    EXPECT_EQ(recorded(), "GetICCProfile\n10000001\nRK122\ncaller's text\n");
    EXPECT_STREQ(buffer, "/p.icc");
    struct stat st;
    EXPECT_NE(::stat(marker.c_str(), &st), 0) << "a shell ran the path";
}

// On any other status the buffer must keep the caller's text, even though the tool has written a
// complete path.
TEST_F(HelperRunner, OnlyExitStatus0IsSuccess)
{
    struct Case {
        const char* status;
        bool ok;
    } cases[] = {{"0", true}, {"1", false}, {"2", false}, {"255", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        behave(c.status, "/out.icc");
        char buffer[32] = "kept";
        EXPECT_EQ(GetAppiledProfileWithSerialWithSubProcess(tool, "s", "p", buffer, sizeof buffer), c.ok);
        EXPECT_STREQ(buffer, c.ok ? "/out.icc" : "kept");
        EXPECT_EQ(ApplyProfileWithSerialWithSubProcess(tool, "s", "p", "/x.icc"), c.ok);
    }
    // Success without output differs from failure: the buffer is emptied rather than kept.
    behave("0");
    char buffer[32] = "kept";
    EXPECT_TRUE(GetAppiledProfileWithSerialWithSubProcess(tool, "s", "p", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "") << "nothing written is an empty answer";
}

TEST_F(HelperRunner, AMissingToolOrANullTextGivesFalse)
{
    behave("0", "/out.icc");
    const std::string missing = dir.file("no-such-tool");
    char buffer[32] = "kept";
    EXPECT_FALSE(ApplyProfileWithSerialWithSubProcess(missing.c_str(), "s", "p", "/x.icc"));
    EXPECT_FALSE(GetAppiledProfileWithSerialWithSubProcess(missing.c_str(), "s", "p", buffer, sizeof buffer));
    // The first row names a tool that is null, each later row has one other null text. For the
    // reading call the fourth column stands for the buffer.
    const char* texts[4][4] = {{nullptr, "s", "p", "/x.icc"},
                               {tool, nullptr, "p", "/x.icc"},
                               {tool, "s", nullptr, "/x.icc"},
                               {tool, "s", "p", nullptr}};
    for (const auto& t : texts) {
        EXPECT_FALSE(ApplyProfileWithSerialWithSubProcess(t[0], t[1], t[2], t[3]));
        EXPECT_FALSE(
            GetAppiledProfileWithSerialWithSubProcess(t[0], t[1], t[2], t[3] ? buffer : nullptr, sizeof buffer));
    }
    EXPECT_STREQ(buffer, "kept");
    // Clears any earlier record, so that an empty one proves the tool wasn't started.
    std::remove(args.c_str());
    EXPECT_FALSE(ApplyProfileWithSerialWithSubProcess(tool, nullptr, "p", "/x.icc"));
    EXPECT_TRUE(recorded().empty()) << "nothing is started for a null text";
}

// The 68 bytes come in 14 pieces with a pause after each, so a runner that stops after its first
// read would return only the start.
TEST_F(HelperRunner, OutputInPiecesArrivesWhole)
{
    const std::string path = "/home/user/.local/share/icc/RK122(10000001)_TW_CurrentColorMode.icc\n";
    behave("0", path, "5");
    char buffer[256] = "";
    ASSERT_TRUE(GetAppiledProfileWithSerialWithSubProcess(tool, "10000001", "RK122", buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), path) << "the trailing newline stays part of the path";
}

TEST_F(HelperRunner, OutputLongerThanTheCapacityIsCutAndNeverWrittenPast)
{
    behave("0", std::string(300, 'a'), "64");
    // The final zero counts towards the capacity: 1 leaves room for no letter, 300 for 299 of the
    // 300.
    for (int capacity : {1, 2, 16, 300}) {
        SCOPED_TRACE(capacity);
        // Exactly capacity bytes on the heap, so that a write past them is an error under the address sanitizer.
        std::vector<char> guarded(static_cast<std::size_t>(capacity) + 8, '#');
        char* buffer = guarded.data();
        // The buffer's text is passed to the tool, so it has to end before the '#' filling.
        buffer[0] = '\0';
        ASSERT_TRUE(GetAppiledProfileWithSerialWithSubProcess(tool, "s", "p", buffer, capacity));
        EXPECT_EQ(std::string(buffer), std::string(static_cast<std::size_t>(capacity - 1), 'a'));
        // The eight bytes behind the capacity must still hold their filling.
        EXPECT_EQ(std::string(guarded.begin() + capacity, guarded.end()), std::string(8, '#'));
    }
    char untouched[4] = "abc";
    EXPECT_TRUE(GetAppiledProfileWithSerialWithSubProcess(tool, "s", "p", untouched, 0));
    EXPECT_STREQ(untouched, "abc") << "no room, nothing written";
}

// The test's thread as the host's main thread, installed as the main-thread hook.
class MainQueue : public twqz_test::MainThreadQueue {
public:
    // The hook keeps a pointer to this object, so the destructor has to remove it before the queue
    // is gone.
    MainQueue()
    {
        vora::SetMainThreadRunner([this](const std::function<void()>& work) { runSync(work); });
    }
    ~MainQueue() { vora::SetMainThreadRunner(nullptr); }

    // Runs handed-over work until done() holds or the time is up.
    void pump(const std::function<bool()>& done, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        // Waits in slices of 10 ms, so that done() and the time limit are looked at even when no
        // work arrives.
        while (!done() && std::chrono::steady_clock::now() < end)
            runOne(std::chrono::milliseconds(10));
    }
};

// Covers both sides of the hook: calls from a worker are handed to the main thread and waited for,
// while a call made on the main thread itself must not be queued, as nobody would be left to run
// it.
TEST_F(HelperRunner, AWorkerWaitsForTheMainThreadAndTheMainThreadRunsAtOnce)
{
    behave("0", "/main.icc", "3");
    MainQueue main;
    std::atomic<bool> finished{false};
    bool applied = false, read = false;
    char buffer[64] = "";
    std::thread worker([&] {
        applied = TWCOMMONUTI_ApplyProfileWithSerialWithSubProcess(tool, "s", "p", "/x.icc");
        read = TWCOMMONUTI_GetAppiledProfileWithSerialWithSubProcess(tool, "s", "p", buffer, sizeof buffer);
        // Set last, so the main thread keeps serving until both calls have returned.
        finished = true;
    });
    // Must come before the join: the worker is waiting for this thread to run its calls.
    main.pump([&] { return finished.load(); }, std::chrono::seconds(30));
    // After the join the plain variables written by the worker can be read here.
    worker.join();
    EXPECT_EQ(main.ran(), 2) << "both calls ran on the main thread";
    EXPECT_TRUE(applied);
    EXPECT_TRUE(read);
    EXPECT_STREQ(buffer, "/main.icc");

    // A failing status, so the result also shows that the direct call passes the tool's answer on.
    behave("4");
    EXPECT_FALSE(TWCOMMONUTI_ApplyProfileWithSerialWithSubProcess(tool, "s", "p", "/x.icc"));
    EXPECT_EQ(main.direct(), 1) << "on the main thread it runs at once";
}

} // namespace
