/*
 * Checks the platform functions against real child processes and real files, but inside a private
 * folder, environment and simulated clock. The fixture redirects the home and configuration
 * folders and sets identifiers unique to the process and test, and each test then looks at what a
 * call left behind: an autostart entry, a semaphore, a signalled child or a recorded wait.
 * Processes are matched by executable name or path, so a ChildProcess stands in for another
 * application simply by where its copy lies. The mode-text cases are pure computation and use no
 * fixture.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "TWProcsConfig.h"
#include "platform/TWUtilsMac.h"
#include "platform/libtwutil.h"
#include "platform/tests/ChildProcess.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a missing entry shows up as a failed
// find.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Private home, configuration folder and simulated clock (virtual time).
class PlatformLayerTest : public ::testing::Test {
protected:
    PlatformLayerTest()
    {
        sim_.setFolders({{"TWQZ_HOME", "home"}, {"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}});
        // No monitors, displays or sensors: only the clock.
        sim_.install(twqz_test::WorldBuilder());
        // Names of this test alone, so no real application or semaphore is touched.
        const std::string unique = std::to_string(::getpid()) + "-" + std::to_string(++counter_);
        otherId_ = "twqz-other-" + unique;
        // A portable POSIX semaphore name starts with a slash and has no other.
        semaphore_ = "/twqz-test-" + unique;
        sim_.setEnvs({{"TWQZ_MONOTINT_ID", otherId_}, {"TWQZ_MONOTINT_SEMAPHORE", semaphore_}});
    }
    ~PlatformLayerTest() override
    {
        // A test that stopped midway may still hold the lock, so it is released before the name
        // goes; a named semaphore would otherwise outlive the process.
        TW_UnlockMonotintPro();
        ::sem_unlink(semaphore_.c_str());
    }

    // Reading also clears, so each call gives only the waits made since the one before.
    std::vector<double> takeWaits()
    {
        auto& clock = twqz::sim::World::current()->clock();
        auto w = clock.waits();
        clock.clearWaits();
        return w;
    }
    // Opened without O_CREAT, so asking does not itself create the semaphore.
    bool semaphoreExists() const
    {
        sem_t* s = ::sem_open(semaphore_.c_str(), 0);
        if (s == SEM_FAILED)
            return false;
        ::sem_close(s);
        return true;
    }

    // Raised for each fixture built: the process id separates runs side by side, this number the
    // tests within one run.
    static int counter_;
    twqz_test::TempDir dir_;
    // Must stay below dir_, whose path it takes: members are built in this order and destroyed in
    // reverse, so the folder outlives the simulated world.
    twqz_test::TestWorld sim_{dir_.path()};
    std::string otherId_, semaphore_;
};

int PlatformLayerTest::counter_ = 0;

TEST_F(PlatformLayerTest, LoginItemIsAnAutostartEntryNamedAfterTheEdition)
{
    // The edition belongs to the shared configuration object, not to the fixture, so it is put
    // back at the end.
    const bool wasQZ = TWProcsConfig::Inst()->getIsQZ();
    const std::string qz = dir_.path() + "/config/autostart/Tintwise-QZ.desktop";
    const std::string six = dir_.path() + "/config/autostart/Tintwise-6.desktop";

    TWProcsConfig::Inst()->InitIsQZ(true);
    ASSERT_TRUE(TW_SetLoginItem(true));
    const std::string entry = readFile(qz);
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("Name=Tintwise QZ\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/Applications/Tintwise QZ.app\"\n"), std::string::npos);
    EXPECT_NE(entry.find("Hidden=false\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(six));

    // Adding again keeps the one entry as it is.
    EXPECT_TRUE(TW_SetLoginItem(true));
    EXPECT_EQ(readFile(qz), entry);

    TWProcsConfig::Inst()->InitIsQZ(false);
    EXPECT_TRUE(TW_SetLoginItem(true));
    EXPECT_NE(readFile(six).find("Name=Tintwise 6\n"), std::string::npos);
    EXPECT_TRUE(TW_SetLoginItem(false));
    EXPECT_FALSE(fs::exists(six));
    // Each edition owns its own file: removing one entry leaves the other's in place.
    EXPECT_TRUE(fs::exists(qz));
    // Removing what is not there is no failure.
    EXPECT_TRUE(TW_SetLoginItem(false));

    TWProcsConfig::Inst()->InitIsQZ(true);
    EXPECT_TRUE(TW_SetLoginItem(false));
    EXPECT_FALSE(fs::exists(qz));
    TWProcsConfig::Inst()->InitIsQZ(wasQZ);
}

TEST_F(PlatformLayerTest, LoginItemQuotesThePathAndRefusesLineBreaks)
{
    ASSERT_TRUE(TWUTIL_SetLoginItem(true, "Odd", "/opt/a \"b\" $c\\d 100%"));
    const std::string entry = readFile(twutil::autostartEntryPath("Odd"));
    // Two layers of escaping meet here. Quoting puts a backslash before a quote, dollar or
    // backslash, then the entry's string rule doubles every backslash: a quote ends up behind two
    // backslashes, and the single backslash becomes four. The percent sign is doubled because a
    // lone one starts a field code in Exec.
    EXPECT_NE(entry.find("Exec=\"/opt/a \\\\\"b\\\\\" \\\\$c\\\\\\\\d 100%%\"\n"), std::string::npos) << entry;
    // Written as it stands, the line break would end the Exec value and start a second key.
    EXPECT_FALSE(TWUTIL_SetLoginItem(true, "Bad", "/opt/x\nExec=/bin/evil"));
    EXPECT_FALSE(fs::exists(twutil::autostartEntryPath("Bad")));

    // A configuration "folder" that is a file: the entry cannot be written.
    std::ofstream(dir_.file("not-a-folder")) << "x";
    twqz_test::ScopedEnv config("XDG_CONFIG_HOME", dir_.file("not-a-folder"));
    EXPECT_FALSE(TWUTIL_SetLoginItem(true, "Odd", "/opt/odd"));
}

TEST_F(PlatformLayerTest, LockWithoutTheOtherProductCreatesNothing)
{
    // With no process of the other name running, the lock gives up before it opens the semaphore
    // or waits.
    EXPECT_FALSE(TW_LockMonotintPro());
    EXPECT_FALSE(semaphoreExists());
    EXPECT_FALSE(TW_UnlockMonotintPro());
    EXPECT_TRUE(takeWaits().empty());
}

TEST_F(PlatformLayerTest, LockTakesTheSharedSemaphoreOnceAndUnlockKeepsItsName)
{
    // The file name of the copy equals TWQZ_MONOTINT_ID, which is what makes the other product
    // count as running.
    ChildProcess other(dir_.path() + "/apps/" + otherId_);
    ASSERT_GT(other.pid(), 0);
    ASSERT_TRUE(TWUTIL_IsRunningMonotintPro());

    EXPECT_TRUE(TW_LockMonotintPro());
    // A lock that succeeds leaves exactly one wait of 5000; the refused second call below adds
    // none.
    EXPECT_EQ(takeWaits(), std::vector<double>{5000});
    EXPECT_FALSE(TW_LockMonotintPro()); // already held
    EXPECT_TRUE(takeWaits().empty());

    // The other product finds it taken.
    sem_t* theirs = ::sem_open(semaphore_.c_str(), 0);
    ASSERT_NE(theirs, SEM_FAILED);
    // sem_trywait does not block: it fails while the count is zero, which is how the other side
    // sees the lock.
    EXPECT_NE(::sem_trywait(theirs), 0);

    EXPECT_TRUE(TW_UnlockMonotintPro());
    EXPECT_FALSE(TW_UnlockMonotintPro());
    EXPECT_TRUE(semaphoreExists());
    // The count is back at one, so the other side can take it; the post afterwards restores it.
    EXPECT_EQ(::sem_trywait(theirs), 0);
    ::sem_post(theirs);
    ::sem_close(theirs);
}

TEST_F(PlatformLayerTest, LockWhileTheOtherProductHoldsItAnswersFalseAndHoldsNothing)
{
    ChildProcess other(dir_.path() + "/apps/" + otherId_);
    ASSERT_GT(other.pid(), 0);
    // Created with a count of one and then taken down to zero, so the other side holds it before
    // the lock is tried.
    sem_t* theirs = ::sem_open(semaphore_.c_str(), O_CREAT, 0600, 1);
    ASSERT_NE(theirs, SEM_FAILED);
    ASSERT_EQ(::sem_trywait(theirs), 0);

    EXPECT_FALSE(TW_LockMonotintPro());
    // The failed attempt shows as one wait of 1000 instead of 5000, and leaves nothing for the
    // unlock to release.
    EXPECT_EQ(takeWaits(), std::vector<double>{1000});
    EXPECT_FALSE(TW_UnlockMonotintPro());
    // Still theirs.
    EXPECT_NE(::sem_trywait(theirs), 0);
    ::sem_post(theirs);
    ::sem_close(theirs);
}

TEST_F(PlatformLayerTest, SignalReachesOnlyThisUsersCopiesOfTheSameExecutable)
{
    ChildProcess same(dir_.path() + "/a/core");
    // The second child finds the copy already there and runs the same file, so both share one
    // executable path; the third has the same file name in another folder.
    ChildProcess sameToo(dir_.path() + "/a/core");
    ChildProcess elsewhere(dir_.path() + "/b/core");
    ASSERT_GT(same.pid(), 0);
    ASSERT_GT(sameToo.pid(), 0);
    ASSERT_GT(elsewhere.pid(), 0);
    // The copies run from the copied file: compare with what /proc shows.
    const std::string exe = fs::read_symlink("/proc/" + std::to_string(same.pid()) + "/exe").string();

    EXPECT_EQ(twutil::signalSameExecutable(exe, 0, ::getuid() + 1, SIGKILL), 0);         // another user's
    // The result is the number of processes signalled. Two children match the path, one is
    // excluded by its process id, so 1 remains.
    EXPECT_EQ(twutil::signalSameExecutable(exe, sameToo.pid(), ::getuid(), SIGKILL), 1); // itself spared
    EXPECT_TRUE(same.endedBy(SIGKILL));
    EXPECT_TRUE(sameToo.running());
    EXPECT_TRUE(elsewhere.running());
}

TEST_F(PlatformLayerTest, RunningApplicationsAreFoundByExecutableName)
{
    EXPECT_FALSE(TWUTIL_IsRunningMonotintPro());
    ChildProcess app(dir_.path() + "/apps/twqz-app-" + otherId_);
    twqz_test::ScopedEnv id("TWQZ_APP_ID", "twqz-app-" + otherId_);
    EXPECT_TRUE(CheckTintwiseIsRunning());
    // Replaces the identifier with one that no process bears while the first child still runs, so
    // a match on anything but the name would show.
    twqz_test::ScopedEnv none("TWQZ_APP_ID", "twqz-none-" + otherId_);
    EXPECT_FALSE(CheckTintwiseIsRunning());
}

TEST_F(PlatformLayerTest, ThePlaceholderIsNotTheApplicationAndIsWhatTerminateEnds)
{
    const std::string placeholder = twutil::placeholderPath();
    ASSERT_FALSE(placeholder.empty());
    const std::string id = "twqz-app-" + otherId_;
    twqz_test::ScopedEnv app("TWQZ_APP_ID", id);
    // Starting the child creates missing parent folders, so what existed before is noted now and
    // only what the test added is removed at the end.
    const bool hadResources = fs::exists(fs::path(placeholder).parent_path());
    {
        ChildProcess dummy(placeholder + "/" + id);
        ASSERT_GT(dummy.pid(), 0);
        // The name is right, but a process running from the placeholder's folder does not count as
        // the application.
        EXPECT_FALSE(CheckTintwiseIsRunning());
        EXPECT_TRUE(TerminateTintwiseDummy());
        EXPECT_TRUE(dummy.endedBy(SIGTERM));
    }
    fs::remove_all(hadResources ? fs::path(placeholder) : fs::path(placeholder).parent_path());
}

TEST_F(PlatformLayerTest, PreviousAgentIsAskedToQuitAndOtherToolsAreSeen)
{
    const std::string id = "twqz-agent-" + otherId_;
    twqz_test::ScopedEnv agent("TWQZ_PREVIOUS_AGENT_ID", id);
    // With no such process there is nothing to ask, and the answer is false.
    EXPECT_FALSE(TerminateTW5Agent());
    {
        ChildProcess running(dir_.path() + "/apps/" + id);
        ASSERT_GT(running.pid(), 0);
        EXPECT_TRUE(TerminateTW5Agent());
        EXPECT_TRUE(running.endedBy(SIGTERM));
    }
    ChildProcess profiler(dir_.path() + "/tools/i1Profiler");
    ASSERT_GT(profiler.pid(), 0);
    EXPECT_TRUE(Checki1ProfilerApplicationIsRunning());
}

TEST_F(PlatformLayerTest, PlatformWithoutTheDriverOrOpenerAnswersFalse)
{
    EXPECT_FALSE(FTDIKextLoad());
    EXPECT_FALSE(FTDIKextUnload());
    EXPECT_FALSE(TW_IsIccProfileDefectOS());
    EXPECT_FALSE(TW_NotifyAppStatus(1));
    fs::create_directories(dir_.path() + "/empty-bin");
    // The search path holds a single empty folder, so no opener can be found.
    twqz_test::ScopedEnv path("PATH", dir_.path() + "/empty-bin");
    EXPECT_FALSE(LaunchTintwiseDummy());
}

TEST_F(PlatformLayerTest, PlaceholderIsOpenedThroughTheDesktopOpenerWithItsPathAsOneArgument)
{
    const std::string bin = dir_.path() + "/bin";
    const std::string record = dir_.path() + "/opened";
    fs::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record << "'\n";
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    twqz_test::ScopedEnv path("PATH", bin + ":/usr/bin:/bin");
    EXPECT_TRUE(LaunchTintwiseDummy());
    EXPECT_EQ(readFile(record), "1|" + twutil::placeholderPath() + "|");

    // Rewriting the script keeps its execute permission; now it starts but exits with 4, and that
    // failure must reach the caller.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 4\n";
    EXPECT_FALSE(LaunchTintwiseDummy());
}

TEST_F(PlatformLayerTest, SeparateWorkSpacesFollowTheSpansDisplaysKey)
{
    // No preferences file exists yet, which counts as not separate.
    EXPECT_FALSE(TW_IsMissionControlUsingSeparateWorkSpaces());
    const std::string prefs = dir_.path() + "/home/Library/Preferences";
    fs::create_directories(prefs);
    struct Case {
        const char* body;
        bool expected;
    };
    // The key has the opposite sense of the answer: spans-displays false means separate work
    // spaces. White space between key and value is allowed, and a false belonging to another key
    // must not count.
    for (const Case c : {Case{"<key>spans-displays</key>\n\t<false/>", true},
                         Case{"<key>spans-displays</key><true/>", false}, Case{"<key>other</key><false/>", false}}) {
        std::ofstream(prefs + "/com.apple.spaces.plist")
            << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>" << c.body << "</dict></plist>\n";
        EXPECT_EQ(TW_IsMissionControlUsingSeparateWorkSpaces(), c.expected) << c.body;
    }
}

TEST(ModeTextTest, ReadsOctalAndSymbolicModesAsChmodDoes)
{
    struct Case {
        const char* mode;
        mode_t current;
        bool directory;
        bool ok;
        mode_t expected;
    };
    // The capital X adds execute only for a directory or where some execute bit is already set:
    // 0644 stays 0644 as a file, but becomes 0755 as a directory, and 0744 becomes 0755. In "o=u"
    // the owner's bits are copied, so 0750 gives 0757. The refused texts are five digits, a digit
    // that is not octal, an unknown operator, a trailing comma, a missing operator and an empty
    // text.
    const Case cases[] = {
        {"666", 0600, false, true, 0666},    {"0755", 0600, false, true, 0755},
        {"4755", 0600, false, true, 04755}, // read as given; the caller filters
        {"u+x", 0644, false, true, 0744},    {"a-w", 0666, false, true, 0444},
        {"g=r,o=", 0777, false, true, 0740}, {"a+X", 0644, false, true, 0644},
        {"a+X", 0644, true, true, 0755},     {"a+X", 0744, false, true, 0755},
        {"o=u", 0750, false, true, 0757},    {"u+rw-x", 0700, false, true, 0600},
        {"+t", 0755, true, true, 01755},     {"12345", 0600, false, false, 0},
        {"8", 0600, false, false, 0},        {"u*x", 0600, false, false, 0},
        {"u+x,", 0600, false, false, 0},     {"x", 0600, false, false, 0},
        {"", 0600, false, false, 0},
    };
    for (const Case& c : cases) {
        mode_t out = 0;
        EXPECT_EQ(twutil::applyModeText(c.mode, c.current, c.directory, out), c.ok) << c.mode;
        // The result is compared only after success; the zero in the refused rows is a filler.
        if (c.ok) {
            EXPECT_EQ(out, c.expected) << c.mode;
        }
    }
}
