/*
 * Looks at lock files and their System V semaphores directly, without going through the lock calls
 * under test. Helpers that need a semaphore derive its key from the lock file's path and look it
 * up afresh, so they follow one that is removed and created again. TearDown uses the same lookup
 * to sweep up what a test left.
 */
#include "LockFolderTest.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "../LockKey.h"
#include "dxlock/dxlock.h"

LockFolderTest::LockFolderTest() : env_(DXL_SHARED_DIR_ENV, dir_.path()) {}

void LockFolderTest::TearDown()
{
    // The result is ignored, since a test may have released already. This must precede the scan,
    // as a release can remove files.
    DXLRelease();
    std::vector<std::string> left;
    std::error_code ec;
    // A missing folder only sets ec, so a test that never locked passes.
    for (auto it = std::filesystem::directory_iterator(lockFolder(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string path = it->path().string();
        left.push_back(it->path().filename().string());
        const int id = semId(path);
        if (id >= 0) {
            // System V semaphores outlive both processes and files, so they are removed even when
            // leftovers are expected.
            semctl(id, 0, IPC_RMID);
            left.back() += " (with semaphore)";
        }
    }
    if (!leftoversExpected_) {
        std::ostringstream names;
        for (const auto& n : left)
            names << n << "; ";
        EXPECT_TRUE(left.empty()) << "left in the lock folder: " << names.str();
    }
}

std::string LockFolderTest::lockFile(const std::string& a, const std::string& b, const std::string& kind) const
{
    return lockFolder() + "/VORA." + a + "." + b + "." + kind;
}

std::string LockFolderTest::content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool LockFolderTest::exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

int LockFolderTest::semId(const std::string& path)
{
    const key_t key = dxlock::LockKeyForFile(path);
    // Without IPC_CREAT the lookup never creates a semaphore.
    return key == -1 ? -1 : semget(key, 1, 0);
}

int LockFolderTest::semValue(const std::string& path)
{
    const int id = semId(path);
    return id < 0 ? -1 : semctl(id, 0, GETVAL);
}

bool LockFolderTest::waitForWaiters(const std::string& path, int n)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const int id = semId(path);
        // GETNCNT counts processes waiting for the value to rise.
        if (id >= 0 && semctl(id, 0, GETNCNT) == n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
