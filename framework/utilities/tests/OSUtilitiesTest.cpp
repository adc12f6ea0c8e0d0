// The main-thread hand-over of the system UI calls, and the user's name and rights.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "twqz_test/MainThreadQueue.h"
#include "vora/MainThread.h"
#include "vora/OSUtilities.h"

namespace {

// A stand-in main thread that runs handed-over work one item at a time.
class MainLoop {
public:
    MainLoop()
        : thread_([this] {
              // The flag is read between two items, so work that has begun is finished before the
              // thread ends.
              while (!stop_)
                  queue_.runOne(std::chrono::milliseconds(50));
          })
    {
        queue_.setMain(thread_.get_id());
    }
    ~MainLoop()
    {
        // The flag is set before the wake-up so that the loop finds it when it looks again. The
        // join comes last, because the thread uses the members until it ends.
        stop_ = true;
        queue_.wake();
        thread_.join();
    }
    // Synchronous, like the frame's hand-over.
    void runSync(const std::function<void()>& work) { queue_.runSync(work); }
    std::thread::id id() const { return thread_.get_id(); }
    int ran() const { return queue_.ran(); }

private:
    // The thread starts in the constructor and uses the queue and the flag at once, so both must
    // be declared before it.
    twqz_test::MainThreadQueue queue_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(SystemUITest, HideFromAWorkerReturnsOnlyAfterTheMainThreadHasHidden)
{
    MainLoop main;
    // The runner refers to the local loop, so it has to be removed again before main goes out of
    // scope.
    vora::SetMainThreadRunner([&main](const std::function<void()>& work) { main.runSync(work); });
    bool hiddenOnReturn = false;
    bool restoredOnReturn = false;
    std::thread worker([&] {
        vora::HideSystemUI();
        hiddenOnReturn = vora::IsSystemUIHidden();
        vora::RestoreSystemUI();
        restoredOnReturn = !vora::IsSystemUIHidden();
    });
    worker.join();
    vora::SetMainThreadRunner(nullptr);
    EXPECT_TRUE(hiddenOnReturn);
    EXPECT_TRUE(restoredOnReturn);
    // Hiding and restoring are handed over once each; IsSystemUIHidden reads the state directly
    // and adds nothing.
    EXPECT_EQ(main.ran(), 2);
}

TEST(SystemUITest, WithoutAHookTheWorkRunsOnTheCaller)
{
    vora::HideSystemUI();
    EXPECT_TRUE(vora::IsSystemUIHidden());
    vora::RestoreSystemUI();
    // A second restore in a row must leave the state restored.
    vora::RestoreSystemUI();
    EXPECT_FALSE(vora::IsSystemUIHidden());
}

TEST(UserTest, LoginNameBySizeQuery)
{
    const std::string name = vora::GetLoginName();
    ASSERT_FALSE(name.empty());
    unsigned long length = 0;
    EXPECT_TRUE(vora::GetLoginName(nullptr, &length));
    EXPECT_EQ(length, name.size() + 1);

    std::vector<char> buffer(name.size() + 1, 'x');
    // Room for the characters but not for the terminator, the largest size that must still be
    // refused.
    unsigned long tooShort = name.size();
    EXPECT_FALSE(vora::GetLoginName(buffer.data(), &tooShort));
    // The refused call must not have written even a part of the name.
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(vora::GetLoginName(buffer.data(), &length));
    EXPECT_EQ(std::string(buffer.data()), name);
    EXPECT_FALSE(vora::GetLoginName(buffer.data(), nullptr));
}

TEST(UserTest, UserIdAndAdministratorRights)
{
    EXPECT_EQ(vora::GetUserID(), ::getuid());
    // Root is the one case whose answer is known beforehand; for other users it depends on the
    // groups of the machine.
    if (::geteuid() == 0) {
        EXPECT_TRUE(vora::HasAdminAuthority());
    }
}

TEST(PlatformTest, WhatThisPlatformLacksReportsFailure)
{
    EXPECT_EQ(OCIGetScreenScaleFactor(0xDEAD), 1.0);
    EXPECT_EQ(vora::GetUniversalAccessSetting(), 0);
    EXPECT_FALSE(vora::OpenFileUsingDefaultApplication("/etc/hostname"));
    EXPECT_FALSE(ExecuteAppleScriptWithSource("return 1", nullptr));
}

} // namespace
