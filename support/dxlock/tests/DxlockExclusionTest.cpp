// Exclusion between processes and threads: the long lock as a gate, short and order locks.
#include <gtest/gtest.h>

#include <sys/sem.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LockFolderTest.h"
#include "PeerProcess.h"
#include "dxlock/dxlock.h"

namespace {

class DxlockExclusionTest : public LockFolderTest {
protected:
    void SetUp() override { ASSERT_EQ(DXLInit(), DXL_OK); }

    // The library does not read the first argument, so a fixed text will do.
    static int32_t shortLock(const char* a, const char* b, signed char wait)
    {
        return DXLShortProcLock("Tintwise", a, b, wait);
    }
};

TEST_F(DxlockExclusionTest, LongLockElsewhereRefusesEveryShortAndLongLock)
{
    PeerProcess a;
    ASSERT_EQ(a.call("init"), DXL_OK);
    ASSERT_EQ(a.call("long S1 P1"), DXL_OK);

    // The gate is tried and not awaited, so both wait values get the same refusal at once.
    EXPECT_EQ(shortLock("S1", "P1", 0), DXL_ERR_LONG_HELD);
    EXPECT_EQ(shortLock("S1", "P1", 1), DXL_ERR_LONG_HELD);
    EXPECT_EQ(DXLLongProcLock("Tintwise", "S1", "P1"), DXL_ERR_LONG_HELD);
    // The holder itself is refused too.
    EXPECT_EQ(a.call("short S1 P1 1"), DXL_ERR_LONG_HELD);
    // Another monitor is not affected.
    EXPECT_EQ(shortLock("S2", "P1", 0), DXL_OK);
    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "S2", "P1"), DXL_OK);

    ASSERT_EQ(a.call("unlong S1 P1"), DXL_OK);
    EXPECT_EQ(shortLock("S1", "P1", 0), DXL_OK);
    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
    EXPECT_EQ(a.call("release"), DXL_OK);
}

TEST_F(DxlockExclusionTest, ShortLockElsewhereIsBusyOrAwaited)
{
    PeerProcess a, b;
    ASSERT_EQ(a.call("init"), DXL_OK);
    ASSERT_EQ(b.call("init"), DXL_OK);
    ASSERT_EQ(a.call("short S1 P1 0"), DXL_OK);

    // Nobody is waiting yet, so the gate is free and the refusal comes from the short semaphore
    // itself.
    EXPECT_EQ(shortLock("S1", "P1", 0), DXL_ERR_SHORT_BUSY);

    b.send("short S1 P1 1");
    // b must be blocked on the short semaphore before the next checks, or they could run before it
    // has taken the gate.
    ASSERT_TRUE(waitForWaiters(lockFile("S1", "P1", "Short"), 1));
    // The waiting short lock holds the gate while it waits.
    EXPECT_EQ(shortLock("S1", "P1", 0), DXL_ERR_LONG_HELD);
    EXPECT_EQ(DXLLongProcLock("Tintwise", "S1", "P1"), DXL_ERR_LONG_HELD);
    EXPECT_FALSE(b.hasResult());

    ASSERT_EQ(a.call("unshort S1 P1"), DXL_OK);
    EXPECT_EQ(b.result(), DXL_OK);
    // b has the short lock now and has given the gate back, so the answer changes from long held
    // to short busy.
    EXPECT_EQ(shortLock("S1", "P1", 0), DXL_ERR_SHORT_BUSY);
    EXPECT_EQ(b.call("unshort S1 P1"), DXL_OK);
    EXPECT_EQ(a.call("release"), DXL_OK);
    EXPECT_EQ(b.call("release"), DXL_OK);
}

TEST_F(DxlockExclusionTest, LongLockBarsNewShortLocksAndWaitsForTheHolder)
{
    PeerProcess a, b;
    ASSERT_EQ(a.call("init"), DXL_OK);
    ASSERT_EQ(b.call("init"), DXL_OK);
    ASSERT_EQ(a.call("short S1 P1 0"), DXL_OK);

    b.send("long S1 P1");
    // b holds the long lock by now and waits for a's short lock, the second half of
    // DXLLongProcLock.
    ASSERT_TRUE(waitForWaiters(lockFile("S1", "P1", "Short"), 1));
    EXPECT_EQ(shortLock("S1", "P1", 1), DXL_ERR_LONG_HELD);
    EXPECT_EQ(DXLLongProcLock("Tintwise", "S1", "P1"), DXL_ERR_LONG_HELD);
    EXPECT_FALSE(b.hasResult());

    ASSERT_EQ(a.call("unshort S1 P1"), DXL_OK);
    EXPECT_EQ(b.result(), DXL_OK);
    // Unlike a finished short lock, a finished long lock keeps the gate until it is unlocked.
    EXPECT_EQ(a.call("short S1 P1 0"), DXL_ERR_LONG_HELD);
    EXPECT_EQ(b.call("unlong S1 P1"), DXL_OK);
    EXPECT_EQ(a.call("short S1 P1 0"), DXL_OK);
    EXPECT_EQ(a.call("unshort S1 P1"), DXL_OK);
    EXPECT_EQ(a.call("release"), DXL_OK);
    EXPECT_EQ(b.call("release"), DXL_OK);
}

TEST_F(DxlockExclusionTest, PairsAreOrderedAndMeetOnlyThroughTheirFileName)
{
    PeerProcess a;
    ASSERT_EQ(a.call("init"), DXL_OK);
    ASSERT_EQ(a.call("long A B"), DXL_OK);
    ASSERT_EQ(a.call("long x.y z"), DXL_OK);

    // The file name joins a and b in order, so B, A is a different lock from the A, B that the
    // peer holds.
    EXPECT_EQ(DXLLongProcLock("Tintwise", "B", "A"), DXL_OK);
    EXPECT_EQ(DXLLongProcUnlock("Tintwise", "B", "A"), DXL_OK);
    // "VORA.x.y.z.Long" either way.
    EXPECT_EQ(DXLLongProcLock("Tintwise", "x", "y.z"), DXL_ERR_LONG_HELD);

    EXPECT_EQ(a.call("unlong A B"), DXL_OK);
    EXPECT_EQ(a.call("unlong x.y z"), DXL_OK);
    EXPECT_EQ(a.call("release"), DXL_OK);
}

TEST_F(DxlockExclusionTest, HolderThatDiesReleasesItsLock)
{
    PeerProcess a;
    ASSERT_EQ(a.call("init"), DXL_OK);
    ASSERT_EQ(a.call("long S1 P1"), DXL_OK);
    ASSERT_EQ(DXLLongProcLock("Tintwise", "S1", "P1"), DXL_ERR_LONG_HELD);
    // The peer ends without unlocking or releasing; the system gives its semaphore back, but
    // nobody lowers its count in the file.
    a.kill();

    EXPECT_EQ(DXLLongProcLock("Tintwise", "S1", "P1"), DXL_OK);
    EXPECT_EQ(DXLLongProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
    // The count was 1 from the dead peer and 2 with this process, so the release brings it back to
    // 1 and removes nothing.
    ASSERT_EQ(DXLRelease(), DXL_OK);
    // The dead process never counted itself out, so its files stay, free.
    EXPECT_EQ(content(lockFile("S1", "P1", "Long")), "1");
    EXPECT_EQ(semValue(lockFile("S1", "P1", "Long")), 1);
    EXPECT_EQ(semValue(lockFile("S1", "P1", "Short")), 1);
    expectLeftovers();
}

TEST_F(DxlockExclusionTest, UnlockWithoutHoldingIsRefusedAndNeverAdmitsTwoHolders)
{
    PeerProcess a, b;
    ASSERT_EQ(a.call("init"), DXL_OK);
    ASSERT_EQ(b.call("init"), DXL_OK);
    ASSERT_EQ(a.call("short S1 P1 0"), DXL_OK);

    // This process has the semaphore open but does not hold it.
    ASSERT_EQ(shortLock("S1", "P1", 0), DXL_ERR_SHORT_BUSY);
    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_ERR_FAILED);
    // Had the refused unlock raised the value from 0 to 1, b would now get in beside a.
    EXPECT_EQ(semValue(lockFile("S1", "P1", "Short")), 0);
    EXPECT_EQ(b.call("short S1 P1 0"), DXL_ERR_SHORT_BUSY);

    EXPECT_EQ(a.call("unshort S1 P1"), DXL_OK);
    // A second unlock must not lift the value to 2, which would admit b and a together below.
    EXPECT_EQ(a.call("unshort S1 P1"), DXL_ERR_FAILED);
    EXPECT_EQ(semValue(lockFile("S1", "P1", "Short")), 1);
    EXPECT_EQ(b.call("short S1 P1 0"), DXL_OK);
    EXPECT_EQ(a.call("short S1 P1 0"), DXL_ERR_SHORT_BUSY);
    EXPECT_EQ(shortLock("S1", "P1", 0), DXL_ERR_SHORT_BUSY);

    EXPECT_EQ(b.call("unshort S1 P1"), DXL_OK);
    EXPECT_EQ(a.call("release"), DXL_OK);
    EXPECT_EQ(b.call("release"), DXL_OK);
}

TEST_F(DxlockExclusionTest, ExclusionHoldsWhileProcessesKeepOpeningAndRemovingTheLock)
{
    // This process steps out, so only the peers open and close the lock.
    ASSERT_EQ(DXLRelease(), DXL_OK);
    const std::string counter = dir_.file("counter");
    constexpr int kPeers = 4;
    constexpr int kRounds = 150;
    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (int i = 0; i < kPeers; ++i)
        peers.push_back(std::make_unique<PeerProcess>());
    // All peers exist before the first one gets work, so their rounds can overlap.
    for (auto& p : peers)
        p->send("churn S1 P1 " + counter + " " + std::to_string(kRounds));
    for (auto& p : peers)
        EXPECT_EQ(p->result(), DXL_OK);
    // 4 peers times 150 rounds make 600; a lower number would mean that an update was lost to a
    // second holder.
    EXPECT_EQ(LockFolderTest::content(counter), std::to_string(kPeers * kRounds));
}

TEST_F(DxlockExclusionTest, ThreadsOfOneProcessTakeTurnsAndUnlockWhileAnotherWaits)
{
    ASSERT_EQ(DXLOrderLock("Tintwise", "S1", "P1"), DXL_OK);
    // Not a DXL result code, so a result that was not stored cannot pass for success.
    int32_t waiterResult = -1;
    std::thread waiter([&] { waiterResult = DXLOrderLock("Tintwise", "S1", "P1"); });
    // Checked only after join: leaving the test early with the thread still joinable would end the
    // whole program.
    const bool waiting = waitForWaiters(lockFile("S1", "P1", "Order"), 1);
    // The waiting thread must not keep this unlock out.
    EXPECT_EQ(DXLOrderUnlock("Tintwise", "S1", "P1"), DXL_OK);
    waiter.join();
    EXPECT_TRUE(waiting);
    EXPECT_EQ(waiterResult, DXL_OK);
    // Still 0 after the unlock, because the waiter holds the lock now.
    EXPECT_EQ(semValue(lockFile("S1", "P1", "Order")), 0);
    // This thread can give back what the waiter's thread took: the lock belongs to the process.
    EXPECT_EQ(DXLOrderUnlock("Tintwise", "S1", "P1"), DXL_OK);
    EXPECT_EQ(DXLOrderUnlock("Tintwise", "S1", "P1"), DXL_ERR_FAILED);
}

} // namespace
