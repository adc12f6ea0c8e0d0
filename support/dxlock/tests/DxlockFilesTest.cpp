// Lock files and semaphores on disk: counts, modes, removal, and what is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <pwd.h>

#include "CLockControl.h"
#include "LockFolderTest.h"
#include "PeerProcess.h"
#include "UmaskGuard.h"
#include "dxlock/dxlock.h"

namespace {

class DxlockFilesTest : public LockFolderTest {
protected:
    void SetUp() override { ASSERT_EQ(DXLInit(), DXL_OK); }

    // lstat reports a symbolic link itself, not its target. A missing path yields 0 from the
    // zeroed struct. The mask keeps the sticky bit, so a lock folder reads 01777.
    static mode_t modeOf(const std::string& path)
    {
        struct stat st {};
        lstat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
    // Replaces the whole content: writing "2" over "42" leaves "2".
    static void write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST_F(DxlockFilesTest, FirstShortLockCreatesCountedFilesWhateverTheMask)
{
    // A mask of 077 would cut 0666 to 0600 and 01777 to 01700 if the modes came from the creating
    // calls alone.
    UmaskGuard mask(077);
    ASSERT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_OK);
    const std::string longFile = lockFile("S1", "P1", "Long");
    const std::string shortFile = lockFile("S1", "P1", "Short");

    EXPECT_EQ(modeOf(lockFolder()), 01777u);
    // One short lock opens both files, because it passes through the long lock's gate first.
    for (const auto& f : {longFile, shortFile}) {
        EXPECT_EQ(content(f), "1") << f;
        EXPECT_EQ(modeOf(f), 0666u) << f;
        EXPECT_TRUE(std::filesystem::is_regular_file(f)) << f;
    }
    EXPECT_EQ(semValue(longFile), 1);  // the gate is given back
    EXPECT_EQ(semValue(shortFile), 0); // held
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lockFolder()), std::filesystem::directory_iterator()),
              2);

    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
    // Unlocking keeps the semaphores open; it is the release that counts this process out, from 1
    // to 0, and removes files and semaphores.
    ASSERT_EQ(DXLRelease(), DXL_OK);
    EXPECT_FALSE(exists(longFile));
    EXPECT_FALSE(exists(shortFile));
    EXPECT_EQ(semId(longFile), -1);
}

TEST_F(DxlockFilesTest, EachOpeningProcessIsCountedAndTheLastCloserRemoves)
{
    ASSERT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_OK);
    ASSERT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
    const std::string shortFile = lockFile("S1", "P1", "Short");
    const int id = semId(shortFile);
    ASSERT_GE(id, 0);
    {
        PeerProcess a;
        ASSERT_EQ(a.call("init"), DXL_OK);
        ASSERT_EQ(a.call("short S1 P1 0"), DXL_OK);
        ASSERT_EQ(a.call("unshort S1 P1"), DXL_OK);
        // The count is of processes that have the semaphore open, not of holders: the lock is free
        // here and the count is 2.
        EXPECT_EQ(content(shortFile), "2");
        // The same id shows that the peer joined the existing semaphore instead of making its own.
        EXPECT_EQ(semId(shortFile), id);
        ASSERT_EQ(a.call("release"), DXL_OK);
        EXPECT_EQ(content(shortFile), "1");
        EXPECT_EQ(semId(shortFile), id);
    }
    ASSERT_EQ(DXLRelease(), DXL_OK);
    EXPECT_FALSE(exists(shortFile));
    // Asks by the id saved earlier, since the key can no longer be derived from a deleted file.
    EXPECT_EQ(semctl(id, 0, GETVAL), -1);
}

TEST_F(DxlockFilesTest, LastCloserLeavesAnAwaitedSemaphore)
{
    PeerProcess a, b;
    ASSERT_EQ(a.call("init"), DXL_OK);
    ASSERT_EQ(b.call("init"), DXL_OK);
    ASSERT_EQ(a.call("order S1 P1"), DXL_OK);
    b.send("order S1 P1");
    const std::string orderFile = lockFile("S1", "P1", "Order");
    // b must already be blocked when a releases, or there would be no waiter to protect.
    ASSERT_TRUE(waitForWaiters(orderFile, 1));
    // The holder counts itself out; its semaphore is held and awaited, so it stays.
    ASSERT_EQ(a.call("release"), DXL_OK);
    EXPECT_EQ(content(orderFile), "1");
    EXPECT_GE(semId(orderFile), 0);
    a.kill(); // the system gives the lock back
    EXPECT_EQ(b.result(), DXL_OK);
    EXPECT_EQ(b.call("unorder S1 P1"), DXL_OK);
    // b is now the last to count itself out, with nobody waiting, so this time the file goes.
    ASSERT_EQ(b.call("release"), DXL_OK);
    EXPECT_FALSE(exists(orderFile));
}

TEST_F(DxlockFilesTest, CountTextIsReadAsDecimalAndAnEmptyFileIsZero)
{
    const std::string shortFile = lockFile("S1", "P1", "Short");
    std::filesystem::create_directory(lockFolder());
    // Planted before the first lock: the empty text counts as 0, so opening writes 1.
    write(shortFile, "");
    ASSERT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_OK);
    EXPECT_EQ(content(shortFile), "1");
    ASSERT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
    {
        PeerProcess a;
        ASSERT_EQ(a.call("init"), DXL_OK);
        // Overwrites the 1 of this process. The peer's open must read the file anew and add one to
        // both digits' value, 41 to 42.
        write(shortFile, "41");
        ASSERT_EQ(a.call("short S1 P1 0"), DXL_OK);
        EXPECT_EQ(content(shortFile), "42");
        ASSERT_EQ(a.call("unshort S1 P1"), DXL_OK);
        // Puts back the real number of openers, this process and the peer, so the release goes
        // from 2 to 1 and leaves the file.
        write(shortFile, "2");
        ASSERT_EQ(a.call("release"), DXL_OK);
        EXPECT_EQ(content(shortFile), "1");
    }
}

TEST_F(DxlockFilesTest, SemaphoreRemovedBetweenOpenAndUseIsOpenedAgain)
{
    ASSERT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_OK);
    ASSERT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
    const std::string shortFile = lockFile("S1", "P1", "Short");
    const int old = semId(shortFile);
    ASSERT_GE(old, 0);
    // Removes the semaphore behind the controller's back; the id it has open is dead from here on.
    ASSERT_EQ(semctl(old, 0, IPC_RMID), 0);

    EXPECT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_OK);
    EXPECT_GE(semId(shortFile), 0);
    EXPECT_EQ(semValue(shortFile), 0);
    // Opening again must not count the same process twice.
    EXPECT_EQ(content(shortFile), "1");
    EXPECT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
}

TEST_F(DxlockFilesTest, CloseWithoutItsLockFileRemovesNothing)
{
    ASSERT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_OK);
    ASSERT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
    const std::string shortFile = lockFile("S1", "P1", "Short");
    // Taken while the file exists, because the key is derived from the file's device and inode.
    const int id = semId(shortFile);
    ASSERT_GE(id, 0);
    ASSERT_EQ(unlink(shortFile.c_str()), 0);

    ASSERT_EQ(DXLRelease(), DXL_OK);
    // Removing it without the file's lock could pull it from under a new locker.
    EXPECT_EQ(semctl(id, 0, GETVAL), 1);
    // A System V semaphore outlives the processes that used it, so the test removes the leftover
    // itself.
    EXPECT_EQ(semctl(id, 0, IPC_RMID), 0);
    EXPECT_FALSE(exists(lockFile("S1", "P1", "Long")));
}

struct BadNames {
    const char* a;
    const char* b;
};

TEST_F(DxlockFilesTest, NamesThatCouldLeaveTheLockFolderAreRefused)
{
    std::filesystem::create_directory(dir_.file("outside"));
    // "a..b" names no parent folder but is refused all the same, as the check looks for two dots
    // anywhere. The null rows must come back as codes, not crash.
    const BadNames cases[] = {
        {"S1/../../outside/x", "P1"},
        {"S1", "P1/x"},
        {"/tmp", "P1"},
        {"..", "P1"},
        {"S1", "a..b"},
        {nullptr, "P1"},
        {"S1", nullptr},
    };
    using Call = std::function<int32_t(const char*, const char*)>;
    // Unlocks are listed too: names are checked before the controller is asked, so even an unlock
    // of a lock that was not opened answers DXL_ERR_BAD_NAME rather than DXL_ERR_FAILED.
    const Call calls[] = {
        [](const char* a, const char* b) { return DXLLongProcLock("Tintwise", a, b); },
        [](const char* a, const char* b) { return DXLLongProcUnlock("Tintwise", a, b); },
        [](const char* a, const char* b) { return DXLShortProcLock("Tintwise", a, b, 0); },
        [](const char* a, const char* b) { return DXLShortProcLock("Tintwise", a, b, 1); },
        [](const char* a, const char* b) { return DXLShortProcUnlock("Tintwise", a, b); },
        [](const char* a, const char* b) { return DXLOrderLock("Tintwise", a, b); },
        [](const char* a, const char* b) { return DXLOrderUnlock("Tintwise", a, b); },
    };
    for (const auto& c : cases)
        for (std::size_t i = 0; i < std::size(calls); ++i)
            EXPECT_EQ(calls[i](c.a, c.b), DXL_ERR_BAD_NAME)
                << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)") << ", call " << i;
    EXPECT_TRUE(std::filesystem::is_empty(dir_.file("outside")));
    EXPECT_FALSE(exists(lockFolder()));

    // A name with an embedded NUL cannot reach a file name either.
    CLockControl control;
    DetailError detail;
    // Calls the controller directly, as a C string would end at the NUL. The length 5 keeps S, 1,
    // NUL, / and x; without it the name would be just S1. The controller answers -1, not a DXL
    // code.
    EXPECT_EQ(control.ShortProcLock(std::string("S1\0/x", 5), "P1", 0, detail), -1);
    EXPECT_FALSE(exists(lockFolder()));
}

struct PlantedCase {
    const char* what;
    std::function<void(const std::string& folder, const std::string& outside)> plant;
};

TEST_F(DxlockFilesTest, OnlyARegularLockFileInARealFolderIsUsed)
{
    const std::string outside = dir_.file("outside");
    // The rows that plant a lock file use the Long name, because both the short and the long lock
    // open that file first.
    const PlantedCase cases[] = {
        {"lock file is a symbolic link",
         [](const std::string& folder, const std::string& out) {
             std::filesystem::create_directory(folder);
             std::filesystem::create_symlink(out + "/target", folder + "/VORA.S1.P1.Long");
         }},
        {"dangling symbolic link",
         [](const std::string& folder, const std::string& out) {
             std::filesystem::create_directory(folder);
             std::filesystem::create_symlink(out + "/missing", folder + "/VORA.S1.P1.Long");
         }},
        {"lock file is a FIFO",
         [](const std::string& folder, const std::string&) {
             std::filesystem::create_directory(folder);
             ASSERT_EQ(mkfifo((folder + "/VORA.S1.P1.Long").c_str(), 0666), 0);
         }},
        {"lock file is a folder",
         [](const std::string& folder, const std::string&) {
             std::filesystem::create_directories(folder + "/VORA.S1.P1.Long");
         }},
        {"lock file has a second name elsewhere (a hard link)",
         [](const std::string& folder, const std::string& out) {
             std::filesystem::create_directory(folder);
             std::filesystem::create_hard_link(out + "/target", folder + "/VORA.S1.P1.Long");
         }},
        {"lock folder is a symbolic link",
         [](const std::string& folder, const std::string& out) {
             std::filesystem::create_directory_symlink(out, folder);
         }},
    };
    for (const auto& c : cases) {
        // Each row starts from nothing. remove_all deletes a symbolic link itself and does not
        // follow it.
        std::filesystem::remove_all(lockFolder());
        std::filesystem::remove_all(outside);
        std::filesystem::create_directory(outside);
        // A known count: if the target were taken for a lock file, the 7 would become 8.
        write(outside + "/target", "7");
        c.plant(lockFolder(), outside);
        EXPECT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_ERR_NO_LOCK_FILE) << c.what;
        EXPECT_EQ(DXLLongProcLock("Tintwise", "S1", "P1"), DXL_ERR_NO_LOCK_FILE) << c.what;
        EXPECT_EQ(content(outside + "/target"), "7") << c.what;
        // Creating a file through the dangling link would make this one.
        EXPECT_FALSE(exists(outside + "/missing")) << c.what;
        // Would appear if the lock folder's link were followed.
        EXPECT_FALSE(exists(outside + "/VORA.S1.P1.Long")) << c.what;
    }
    std::filesystem::remove_all(lockFolder());
}

TEST_F(DxlockFilesTest, MissingSharedFolderGivesNoLockFile)
{
    write(dir_.file("plain"), "");
    // The second path lacks its parents too, unlike the missing shared folder of the next test,
    // which is made.
    const std::string notFolders[] = {dir_.file("plain"), dir_.file("no/such/folder")};
    for (const auto& path : notFolders) {
        // The variable takes effect when a lock is taken, as DXLInit has already run in SetUp.
        twqz_test::ScopedEnv env(DXL_SHARED_DIR_ENV, path);
        EXPECT_EQ(DXLShortProcLock("Tintwise", "S1", "P1", 0), DXL_ERR_NO_LOCK_FILE) << path;
        EXPECT_EQ(DXLOrderLock("Tintwise", "S1", "P1"), DXL_ERR_NO_LOCK_FILE) << path;
    }
}

// Folders others may write to are used only with the sticky bit and when this user or root owns
// them, for the shared folder and the lock folder in it alike; refusals are told on standard error.
TEST_F(DxlockFilesTest, AFolderOthersMayWriteIsUsedOnlyStickyAndOwnedByThisUserOrRoot)
{
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t me = geteuid();
    struct Case {
        const char* what;
        mode_t sharedMode; // 0: the shared folder is missing
        uid_t sharedOwner;
        mode_t lockMode; // 0: the lock folder is missing
        uid_t lockOwner;
        bool used;
        const char* told; // part of the message on refusal
    };
    // The rows about the lock folder give the shared folder 0755, which passes, so the refusal can
    // only concern the lock folder. Where a folder is both another user's and not sticky, the
    // sticky bit is tested first and gives the reason.
    const Case cases[] = {
        {"missing folders are made for everyone, sticky", 0, me, 0, me, true, nullptr},
        {"mine, others may not write", 0755, me, 0, me, true, nullptr},
        {"mine, writable by others, sticky", 01777, me, 0, me, true, nullptr},
        {"root's, writable by others, sticky", 01777, 0, 0, me, true, nullptr},
        {"mine, writable by others, not sticky", 0777, me, 0, me, false, "lacks the sticky bit"},
        {"another user's, writable by others, sticky", 01777, nobody->pw_uid, 0, me, false, "belongs to user"},
        {"another user's, writable by others, not sticky", 0777, nobody->pw_uid, 0, me, false, "sticky"},
        {"lock folder writable by others, not sticky", 0755, me, 0777, me, false, "lacks the sticky bit"},
        {"lock folder another user's, sticky", 0755, me, 01777, nobody->pw_uid, false, "belongs to user"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own per row: each refusal is told once per folder and reason.
        const std::string shared = dir_.file("shared" + std::to_string(++row));
        // For user 1000 the rows with nobody are skipped here. Root's row has sharedOwner 0 and
        // goes on to the chown below, whose failure skips it.
        if ((c.sharedOwner != me || c.lockOwner != me) && me != 0 && c.sharedOwner != 0)
            continue; // only root can give a folder away
        if (c.sharedMode) {
            ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
            if (c.lockMode) {
                ASSERT_EQ(mkdir((shared + "/VORA").c_str(), 0700), 0);
                // mkdir's mode is cut by the umask, so chmod sets the exact one; it precedes
                // chown, since after giving the folder away only root could change it.
                ASSERT_EQ(chmod((shared + "/VORA").c_str(), c.lockMode), 0);
                ASSERT_EQ(chown((shared + "/VORA").c_str(), c.lockOwner, static_cast<gid_t>(-1)), 0);
            }
            ASSERT_EQ(chmod(shared.c_str(), c.sharedMode), 0);
            if (c.sharedOwner != me && chown(shared.c_str(), c.sharedOwner, static_cast<gid_t>(-1)) != 0)
                continue;
        }
        twqz_test::ScopedEnv env(DXL_SHARED_DIR_ENV, shared);
        testing::internal::CaptureStderr();
        const int32_t result = DXLShortProcLock("Tintwise", "S1", "P1", 0);
        const std::string told = testing::internal::GetCapturedStderr();
        if (c.used) {
            EXPECT_EQ(result, DXL_OK);
            EXPECT_EQ(told, "");
            EXPECT_EQ(modeOf(shared + "/VORA/VORA.S1.P1.Short"), 0666u);
            EXPECT_EQ(DXLShortProcUnlock("Tintwise", "S1", "P1"), DXL_OK);
            if (!c.sharedMode) {
                EXPECT_EQ(modeOf(shared), 01777u);
            }
        } else {
            EXPECT_EQ(result, DXL_ERR_NO_LOCK_FILE);
            // The trailing space ends the path: "shared8/VORA " cannot be mistaken for "shared8 ",
            // so this tells which of the two folders was refused.
            EXPECT_NE(told.find(c.lockMode ? shared + "/VORA " : shared + " "), std::string::npos) << told;
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
            EXPECT_FALSE(exists(shared + "/VORA/VORA.S1.P1.Long"));
        }
        // Closing the semaphores removes the lock files of a used folder.
        ASSERT_EQ(DXLRelease(), DXL_OK);
        // The release dropped the controller; without a new one the next row's lock would get
        // DXL_ERR_FAILED.
        ASSERT_EQ(DXLInit(), DXL_OK);
        EXPECT_FALSE(exists(shared + "/VORA/VORA.S1.P1.Short"));
    }
}

TEST_F(DxlockFilesTest, AnotherUserSharesTheLockAndIsToldWhenItsOpenSemaphoreFails)
{
    // Lets the other user pass through to the lock file, while 0755, not writable by others, still
    // satisfies the shared folder check.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(DXLOrderLock("Tintwise", "S1", "P1"), DXL_OK);
    ASSERT_EQ(DXLOrderUnlock("Tintwise", "S1", "P1"), DXL_OK);
    const std::string orderFile = lockFile("S1", "P1", "Order");
    const int id = semId(orderFile);
    ASSERT_GE(id, 0);
    {
        PeerProcess other;
        ASSERT_EQ(other.call("nobody"), DXL_OK);
        ASSERT_EQ(other.call("init"), DXL_OK);
        ASSERT_EQ(other.call("order S1 P1"), DXL_OK);
        ASSERT_EQ(other.call("unorder S1 P1"), DXL_OK);
        EXPECT_EQ(content(orderFile), "2");

        // The owner shuts the other user out of the semaphore it has open.
        semid_ds ds{};
        // Reads the whole record first, so that IPC_SET changes the mode and leaves the owner as
        // it was.
        ASSERT_EQ(semctl(id, 0, IPC_STAT, &ds), 0);
        // With mode 0 the other user's operations fail, but the owner may still use IPC_SET to
        // undo it.
        ds.sem_perm.mode = 0;
        ASSERT_EQ(semctl(id, 0, IPC_SET, &ds), 0);
        EXPECT_EQ(other.call("order S1 P1"), DXL_ERR_ALREADY_OPEN);
        ds.sem_perm.mode = 0666;
        ASSERT_EQ(semctl(id, 0, IPC_SET, &ds), 0);
        EXPECT_EQ(semctl(id, 0, GETVAL), 1); // the failed lock left nothing held
        ASSERT_EQ(other.call("release"), DXL_OK);
    }
    // The peer has counted itself out, 2 to 1, despite the failed lock.
    EXPECT_EQ(content(orderFile), "1");
}

} // namespace
