// The agent's events as the bridge's observer sends them, and the agent's own reference on the lock library.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "caljob/ConnectionRegistry.h"
#include "dxlock/dxlock.h"
#include "netagent/RizAzoruObserver.h"
#include "session/SessionLocks.h"
#include "tests/FrameRecorder.h"
#include "testworld/TestWorld.h"
#include "vora/FlexByteArray.h"

namespace {

// Checks which messages the observer sends for the agent's callbacks, and who keeps the lock
// library up. No real connection is needed: the addresses of these two variables stand for
// connections, and FrameRecorder keeps what would have been sent to them. The observer is tied to
// the connection registered when it is built, not to the bare address. The lock test counts
// references instead: the connections hold one through ensureInitialised and shutdown, the agent
// another through acquire and release.
int g_a, g_b;
void* const kA = &g_a;
void* const kB = &g_b;

class RizAzoruObserverTest : public ::testing::Test {
protected:
    RizAzoruObserverTest()
    {
        // Gives the test its own folders for common data and for locks, before anything uses the
        // lock library.
        world_.setFolders({{"TWQZ_COMMON_DATA_DIR", "common"}, {"TWQZ_SHARED_DIR", "locks"}});
        FrameRecorder::clear();
    }
    ~RizAzoruObserverTest() override
    {
        // The registry and the locks are shared by the whole process. Ending both addresses and
        // dropping the connections' lock reference keeps one test's state from reaching the next.
        ConnectionRegistry::connectionEnded(kA);
        ConnectionRegistry::connectionEnded(kB);
        SessionLocks::instance().shutdown();
        FrameRecorder::clear();
    }

    // Builds the start of a payload from its texts; the caller appends the numbers and flags that
    // follow.
    static vora::FlexByteArray expected(std::initializer_list<const char*> texts)
    {
        vora::FlexByteArray out;
        for (const char* t : texts)
            out.writeString(std::string(t));
        return out;
    }
    static std::vector<unsigned char> bytesOf(const vora::FlexByteArray& a)
    {
        return std::vector<unsigned char>(a.data(), a.data() + a.size());
    }
    // Every callback once, in the order of the table below.
    static void fireAll(RizAzoruObserver& observer)
    {
        // A string of its own, so that it can be overwritten at the end. An observer that kept the
        // pointer instead of copying the text would then send "xxxxxxxx" and fail the comparison.
        std::string serial = "12345678";
        observer.applicationDidChangeMonitorInfoXML(serial.c_str(), "RK122");
        observer.monitorDidChangeColorMode(serial.c_str(), "RK122", 3);
        observer.applicationDidChangeICCProfile(serial.c_str(), "RK122", "/p/a.icc", tw::netagent::ErrorCode(2));
        observer.applicationDidCheckICCProfileMatching(serial.c_str(), "RK122", true);
        observer.applicationDidCheckSignalMatching(serial.c_str(), "RK122", true, false, true);
        observer.applicationDidFinishInitialProcess();
        // The agent's texts are gone after the call.
        serial.assign(serial.size(), 'x');
    }

    twqz_test::TestWorld world_;
};

} // namespace

// Compares the messages byte for byte with payloads built by hand, so a changed order or width of
// a field is noticed.
TEST_F(RizAzoruObserverTest, EachEventGoesAsItsMessageWithThePayloadInOrder)
{
    RizAzoruObserver observer(kA);
    fireAll(observer);

    vora::FlexByteArray mode = expected({"12345678", "RK122"});
    mode.writeInt(3);
    vora::FlexByteArray profile = expected({"12345678", "RK122", "/p/a.icc"});
    profile.writeInt(2);
    vora::FlexByteArray matching = expected({"12345678", "RK122"});
    matching.writeBool(true);
    vora::FlexByteArray signal = expected({"12345678", "RK122"});
    signal.writeBool(true);
    // The middle flag differs from its neighbours, so exchanging it with either of them changes
    // the bytes.
    signal.writeBool(false);
    signal.writeBool(true);
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } table[] = {
        {"FlexTWApplicationDidChangeMonitorInfoXML", bytesOf(expected({"12345678", "RK122"}))},
        {"FlexTWMonitorDidChangeColorMode", bytesOf(mode)},
        {"FlexTWApplicationDidChangeICCProfile", bytesOf(profile)},
        {"FlexTWApplicationDidCheckICCProfileMatching", bytesOf(matching)},
        {"FlexTWApplicationDidCheckSignalMatching", bytesOf(signal)},
        {"FlexTWApplicationDidFinishInitialProcess", {}},
    };
    const std::vector<FrameRecorder::Message> sent = FrameRecorder::messages();
    // Must hold before the loop, which uses the same index for the sent messages and the table.
    ASSERT_EQ(sent.size(), std::size(table));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].kind, FrameRecorder::BytesAsync) << table[i].name;
        EXPECT_EQ(sent[i].mediator, kA) << table[i].name;
        EXPECT_EQ(sent[i].name, table[i].name);
        EXPECT_EQ(sent[i].bytes, table[i].bytes) << table[i].name;
    }
}

TEST_F(RizAzoruObserverTest, AfterItsConnectionEndedEventsAreDroppedAndAnotherConnectionGetsNothing)
{
    RizAzoruObserver observer(kA);
    // A second live connection is there to receive the events if they were sent to whoever is
    // left.
    ConnectionRegistry::handleFor(kB);
    ConnectionRegistry::connectionEnded(kA);
    fireAll(observer);
    EXPECT_TRUE(FrameRecorder::messages().empty());
    // A later connection at the same address is another connection.
    ConnectionRegistry::handleFor(kA);
    // The address is registered again, but the observer still holds the ended connection's handle,
    // so these events are dropped too.
    fireAll(observer);
    EXPECT_TRUE(FrameRecorder::messages().empty());
}

TEST_F(RizAzoruObserverTest, TheAgentsReferenceKeepsTheLockLibraryUpPastTheConnectionsRelease)
{
    SessionLocks& locks = SessionLocks::instance();
    locks.ensureInitialised();
    // Now there are two references, the connections' and the agent's. The library may go down only
    // when both are gone.
    ASSERT_TRUE(locks.acquire());
    // What unload or a release of the connections' reference does: the agent still locks.
    locks.shutdown();
    // A lock that still succeeds is the sign that the library is up; it is undone at once so that
    // the next attempt starts unlocked.
    EXPECT_EQ(DXLShortProcLock("Tintwise", "12345678", "RK122", 0), DXL_OK);
    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "12345678", "RK122"), DXL_OK);
    // The connections come back and go again while the agent runs.
    locks.ensureInitialised();
    locks.shutdown();
    EXPECT_EQ(DXLShortProcLock("Tintwise", "12345678", "RK122", 0), DXL_OK);
    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "12345678", "RK122"), DXL_OK);
    // The last reference gone, the library is released.
    locks.release();
    // The same call that succeeded twice above now fails, which shows that release took the last
    // reference.
    EXPECT_EQ(DXLShortProcLock("Tintwise", "12345678", "RK122", 0), DXL_ERR_FAILED);
    // A release too many does nothing.
    locks.release();
}
