// The lock controller's life: before DXLInit, repeated init and release.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "LockFolderTest.h"
#include "dxlock/dxlock.h"

namespace {

class DxlockLifecycleTest : public LockFolderTest {};

TEST_F(DxlockLifecycleTest, EveryLockAndUnlockFailsBeforeInit)
{
    // No controller exists at this point, because TearDown releases it after each test, so the
    // order of the tests does not matter.
    const std::function<int32_t()> calls[] = {
        [] { return DXLLongProcLock("Tintwise", "S1", "P1"); },
        [] { return DXLLongProcUnlock("Tintwise", "S1", "P1"); },
        [] { return DXLShortProcLock("Tintwise", "S1", "P1", 0); },
        [] { return DXLShortProcLock("Tintwise", "S1", "P1", 1); },
        [] { return DXLShortProcUnlock("Tintwise", "S1", "P1"); },
        [] { return DXLOrderLock("Tintwise", "S1", "P1"); },
        [] { return DXLOrderUnlock("Tintwise", "S1", "P1"); },
        // No controller wins over a bad name.
        [] { return DXLShortProcLock("Tintwise", "../S1", "P1", 0); },
    };
    // The index in the message tells which lambda failed, as the entries have no names.
    for (std::size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(calls[i](), DXL_ERR_FAILED) << "call " << i;
    // A refused call must leave nothing on disk, not even the folder.
    EXPECT_FALSE(exists(lockFolder()));
}

TEST_F(DxlockLifecycleTest, VersionInitAndReleaseTwice)
{
    EXPECT_EQ(DXLVersion(), 0x01000001);
    EXPECT_EQ(DXLInit(), DXL_OK);
    ASSERT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_OK);
    // A second init keeps the controller and what it holds.
    EXPECT_EQ(DXLInit(), DXL_OK);
    // This succeeds only because the second init did not drop the lock taken above.
    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
    EXPECT_EQ(DXLRelease(), DXL_OK);
    // Inits are not counted: one release undoes both, so the next finds no controller.
    EXPECT_EQ(DXLRelease(), DXL_ERR_FAILED);
    EXPECT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_ERR_FAILED);
}

TEST_F(DxlockLifecycleTest, UnlockOfPairNeverLockedFails)
{
    ASSERT_EQ(DXLInit(), DXL_OK);
    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_ERR_FAILED);
    EXPECT_EQ(DXLLongProcUnlock("Tintwise", "S1", "P1"), DXL_ERR_FAILED);
    EXPECT_EQ(DXLOrderUnlock("Tintwise", "S1", "P1"), DXL_ERR_FAILED);
    // A lock of another kind does not make this kind's unlock valid.
    ASSERT_EQ(DXLOrderLock("Tintwise", "S1", "P1"), DXL_OK);
    // The pair is the same, but only the order lock is held; the refusal must also leave that lock
    // intact for the unlock below.
    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_ERR_FAILED);
    EXPECT_EQ(DXLOrderUnlock("Tintwise", "S1", "P1"), DXL_OK);
}

TEST_F(DxlockLifecycleTest, LockStillHeldAfterReleaseCanBeGivenBackAfterInit)
{
    ASSERT_EQ(DXLInit(), DXL_OK);
    ASSERT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_OK);
    const std::string shortFile = lockFile("S1", "P1", "Short");
    // Release counts this process out but leaves the held semaphore in place.
    ASSERT_EQ(DXLRelease(), DXL_OK);
    EXPECT_EQ(content(shortFile), "0");
    // The value 0 means taken, and 1 means free.
    EXPECT_EQ(semValue(shortFile), 0);

    ASSERT_EQ(DXLInit(), DXL_OK);
    // The old lock still blocks, even for the process that took it. The refused attempt
    // nevertheless counts this process as a user, so the file goes from "0" to "1".
    EXPECT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_ERR_SHORT_BUSY);
    EXPECT_EQ(content(shortFile), "1");
    // The unlock works although this controller's own attempt was refused; it gives back the lock
    // taken before the release.
    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
    EXPECT_EQ(semValue(shortFile), 1);
    ASSERT_EQ(DXLRelease(), DXL_OK);
    // With the semaphore free again, the last user's release removes the file.
    EXPECT_FALSE(exists(shortFile));
}

} // namespace
