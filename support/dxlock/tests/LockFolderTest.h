// Fixture: a private shared folder for the lock files, checked and swept after each test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

class LockFolderTest : public testing::Test {
protected:
    LockFolderTest();
    // Releases the controller, then fails the test when a lock file or its
    // semaphore is left (unless leftovers are expected) and removes them.
    void TearDown() override;

    std::string lockFolder() const { return dir_.path() + "/VORA"; }
    std::string lockFile(const std::string& a, const std::string& b, const std::string& kind) const;
    static std::string content(const std::string& path);
    static bool exists(const std::string& path);
    // The semaphore keyed by this lock file, or -1.
    static int semId(const std::string& path);
    static int semValue(const std::string& path);
    // Waits until n processes wait on the semaphore; false after a long safety timeout.
    static bool waitForWaiters(const std::string& path, int n);

    void expectLeftovers() { leftoversExpected_ = true; }

    twqz_test::TempDir dir_;
    twqz_test::ScopedEnv env_;

private:
    bool leftoversExpected_ = false;
};
