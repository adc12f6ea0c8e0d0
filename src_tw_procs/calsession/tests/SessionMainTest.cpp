/*
 * Runs the setup and clean-up handlers directly on fake connections and checks who holds a
 * monitor's long lock afterwards. A request goes in as bytes, and the answer is taken from the
 * messages the frame recorder kept for that connection. Whether the lock is really held is asked
 * from a second process, since the lock is meant to work between processes. Further tests cover a
 * running application, the placeholder, a missing lock file, the end of a connection and the
 * command registry.
 */
#include "calsession/tests/CalSessionFixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../../platform/tests/ChildProcess.h"
#include "DeclineProc.h"
#include "PluginEntryPoints.h"
#include "TWProcs.h"
#include "caljob/ConnectionRegistry.h"
#include "calsession/FlexTWCleanupMain.h"
#include "calsession/FlexTWSetupMain.h"
#include "calsession/tests/LockHolderProcess.h"
#include "dxlock/dxlock.h"
#include "platform/libtwutil.h"
#include "session/FlexTWCleanup.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// Keeps the messages sent to this connection and decodes the last one, so repeated calls on a
// connection work without clearing the recorder. The reply must carry the given name and exactly
// four bytes, one int32.
int32_t replyOf(void* conn, const char* name)
{
    std::vector<FrameRecorder::Message> sent;
    for (const auto& m : FrameRecorder::messages())
        if (m.mediator == conn)
            sent.push_back(m);
    EXPECT_FALSE(sent.empty());
    // EXPECT_FALSE does not leave the function, so this return keeps back() off an empty vector.
    // The 1 cannot be taken for the success code 0.
    if (sent.empty())
        return 1;
    const auto& m = sent.back();
    EXPECT_EQ(m.name, name);
    EXPECT_EQ(m.bytes.size(), 4u);
    vora::FlexByteArray r(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    return r.readInt();
}

} // namespace

// The helpers join sending a request and reading its reply, so a test step is one call that yields
// the result code.
class SessionMainTest : public CalSessionFixture {
protected:
    // The handler's own return value is expected to be false; the outcome travels in the recorded
    // reply.
    int32_t setupMain(void* conn, const char* s, const char* p)
    {
        vora::FlexByteArray a = strings({s, p});
        FlexTWSetupMain h;
        EXPECT_FALSE(h(conn, a.data(), a.size()));
        return replyOf(conn, "ReturnFlexTWSetupMain");
    }
    int32_t cleanupMain(void* conn, const char* s, const char* p)
    {
        vora::FlexByteArray a = strings({s, p});
        FlexTWCleanupMain h;
        EXPECT_FALSE(h(conn, a.data(), a.size()));
        return replyOf(conn, "ReturnFlexTWCleanupMain");
    }
    // Whether another process can take the monitor's long lock now.
    static bool freeForOthers(const char* s, const char* p)
    {
        // The probe leaves no lock behind: the destructor closes the helper's input, upon which it
        // unlocks and ends, and waits for it.
        LockHolderProcess other(s, p);
        return other.holds();
    }
};

TEST_F(SessionMainTest, SetupLocksTheMonitorAgainstOtherProcessesUntilCleanup)
{
    EXPECT_EQ(setupMain(connA, kV5S, kV5P), 0);
    EXPECT_EQ(placeholderStarts(), 1);
    {
        // The block ends the second process before the clean-up below is tested.
        LockHolderProcess other(kV5S, kV5P);
        EXPECT_EQ(other.lockResult(), std::to_string(DXL_ERR_LONG_HELD));
    }
    EXPECT_TRUE(freeForOthers(kV3S, kV3P)); // another monitor is not claimed
    EXPECT_EQ(cleanupMain(connA, kV5S, kV5P), 0);
    EXPECT_TRUE(freeForOthers(kV5S, kV5P));
    // Nothing left to give back.
    EXPECT_CODE(vora::kErrorGeneral, cleanupMain(connA, kV5S, kV5P));
}

TEST_F(SessionMainTest, AMonitorHeldByAnotherProcessIsRefusedAndNothingStarts)
{
    LockHolderProcess other(kV5S, kV5P);
    // The refusal below means something only if the helper really got the lock first.
    ASSERT_TRUE(other.holds());
    EXPECT_EQ(setupMain(connA, kV5S, kV5P), DXL_ERR_LONG_HELD);
    EXPECT_EQ(placeholderStarts(), 0);
    // The other process's lock is not this connection's to give back.
    EXPECT_CODE(vora::kErrorGeneral, cleanupMain(connA, kV5S, kV5P));
    // The helper's unlock still succeeds, so neither the refused setup nor the clean-up took its
    // lock away.
    EXPECT_EQ(other.finish(), "0");
}

TEST_F(SessionMainTest, OnlyTheConnectionThatTookTheLockGivesItBack)
{
    EXPECT_EQ(setupMain(connA, kV5S, kV5P), 0);
    // Already held: the lock library refuses a second taker.
    EXPECT_NE(setupMain(connB, kV5S, kV5P), 0);
    EXPECT_CODE(vora::kErrorGeneral, cleanupMain(connB, kV5S, kV5P));
    EXPECT_FALSE(freeForOthers(kV5S, kV5P));
    EXPECT_EQ(cleanupMain(connA, kV5S, kV5P), 0);
    EXPECT_TRUE(freeForOthers(kV5S, kV5P));
}

TEST_F(SessionMainTest, AConnectionThatEndsGivesItsLockBack)
{
    EXPECT_EQ(setupMain(connA, kV5S, kV5P), 0);
    // The second connection locks a different monitor, to show that the end of connA releases
    // nothing of connB.
    EXPECT_EQ(setupMain(connB, kV3S, kV3P), 0);
    FlexTWCleanup end;
    // The end of a connection brings no request data, hence the null pointer with length 0.
    end(connA, static_cast<const unsigned char*>(nullptr), 0ul);
    EXPECT_TRUE(freeForOthers(kV5S, kV5P));
    EXPECT_FALSE(freeForOthers(kV3S, kV3P));
    // A later session of another connection is not given back by the ended one.
    EXPECT_EQ(setupMain(connB, kV5S, kV5P), 0);
    EXPECT_CODE(vora::kErrorGeneral, cleanupMain(connA, kV5S, kV5P));
    EXPECT_FALSE(freeForOthers(kV5S, kV5P));
    EXPECT_EQ(cleanupMain(connB, kV5S, kV5P), 0);
    EXPECT_EQ(cleanupMain(connB, kV3S, kV3P), 0);
}

TEST_F(SessionMainTest, WithTheProductApplicationRunningNothingIsLockedOrStarted)
{
    const std::string id = "twqz-calsession-app-" + std::to_string(::getpid());
    // The child runs under a file name equal to the id that TWQZ_APP_ID announces below, outside
    // the placeholder's folder.
    ChildProcess app(dir_.path() + "/apps/" + id);
    ASSERT_GT(app.pid(), 0);
    twqz_test::ScopedEnv appId("TWQZ_APP_ID", id);
    EXPECT_CODE(vora::kErrorGeneral, setupMain(connA, kV5S, kV5P));
    EXPECT_EQ(placeholderStarts(), 0);
    EXPECT_TRUE(freeForOthers(kV5S, kV5P));
    // Clean-up still asks the placeholder to quit (the application itself is left alone).
    EXPECT_CODE(vora::kErrorGeneral, cleanupMain(connA, kV5S, kV5P));
    EXPECT_TRUE(app.running());
}

TEST_F(SessionMainTest, ThePlaceholderInsideTheBundleIsQuitByCleanup)
{
    const std::string placeholder = twutil::placeholderPath();
    ASSERT_FALSE(placeholder.empty());
    const std::string id = "twqz-calsession-app-" + std::to_string(::getpid());
    twqz_test::ScopedEnv appId("TWQZ_APP_ID", id);
    {
        // Same id as an application would have, but started from the placeholder's path; setup
        // must tell the two apart by where they run.
        ChildProcess dummy(placeholder + "/" + id);
        ASSERT_GT(dummy.pid(), 0);
        EXPECT_EQ(setupMain(connA, kV5S, kV5P), 0); // the placeholder is not the application
        EXPECT_EQ(cleanupMain(connA, kV5S, kV5P), 0);
        EXPECT_TRUE(dummy.endedBy(SIGTERM));
    }
    // Only this test's copy: other tests may use the same bundle folder at the same time.
    std::filesystem::remove(placeholder + "/" + id);
}

TEST_F(SessionMainTest, WithoutALockFileTheSessionStartsAllTheSame)
{
    const std::string plain = dir_.path() + "/plain";
    // A regular file stands where the shared folder is expected, so no lock file can be created
    // beneath it.
    std::ofstream(plain) << "";
    twqz_test::ScopedEnv shared("TWQZ_SHARED_DIR", plain);
    // The code is not 0, yet the placeholder is started: this result reports the missing lock
    // without stopping the session.
    EXPECT_EQ(setupMain(connA, kV5S, kV5P), DXL_ERR_NO_LOCK_FILE);
    EXPECT_EQ(placeholderStarts(), 1);
    // Nothing was locked, so nothing is given back.
    EXPECT_CODE(vora::kErrorGeneral, cleanupMain(connA, kV5S, kV5P));
}

TEST_F(SessionMainTest, TheCommandsAreLiveInTheRegistry)
{
    for (const char* name : {"FlexTWSetupMain", "FlexTWCleanupMain", "FlexTWFinishMain"}) {
        bool found = false;
        for (const auto& c : TWProcs::commands())
            if (std::string(c.name) == name) {
                found = true;
                EXPECT_EQ(c.form, TWProcs::Bytes);
                std::unique_ptr<ProcInterface> proc(c.create());
                // A null cast shows that the name is bound to a real handler and not to a
                // DeclineProc.
                EXPECT_EQ(dynamic_cast<DeclineProc*>(proc.get()), nullptr) << name;
            }
        EXPECT_TRUE(found) << name;
    }
}

TEST_F(SessionMainTest, TheFramesEndOfAConnectionGivesItsLockBack)
{
    EXPECT_EQ(setupMain(connA, kV5S, kV5P), 0);
    EXPECT_EQ(setupMain(connB, kV3S, kV3P), 0);
    // Goes through the plugin's exported entry point rather than calling FlexTWCleanup directly as
    // the test above does.
    OVFramePluginDeleteProcs(connA, nullptr);
    EXPECT_TRUE(freeForOthers(kV5S, kV5P));
    EXPECT_FALSE(freeForOthers(kV3S, kV3P));
    EXPECT_EQ(cleanupMain(connB, kV3S, kV3P), 0);
}

TEST_F(SessionMainTest, ALaterConnectionAtTheSameAddressHoldsNothingOfAnEndedOnes)
{
    EXPECT_EQ(setupMain(connA, kV5S, kV5P), 0);
    // Only the registry hears of the end here, so the lock is still the ended connection's.
    ConnectionRegistry::connectionEnded(connA);
    // The pointer is the same, but after connectionEnded it counts as a new connection, so
    // ownership cannot rest on the address alone.
    EXPECT_CODE(vora::kErrorGeneral, cleanupMain(connA, kV5S, kV5P));
    EXPECT_FALSE(freeForOthers(kV5S, kV5P));
    FlexTWCleanup()(connA, static_cast<const unsigned char*>(nullptr), 0ul);
    EXPECT_FALSE(freeForOthers(kV5S, kV5P)) << "a later connection's clean-up gave back another's lock";
}
