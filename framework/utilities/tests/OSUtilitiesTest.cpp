// The main-thread hand-over of the system UI calls, and the user's name and rights.
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "vora/MainThread.h"
#include "vora/OSUtilities.h"

namespace {

// A stand-in main thread that runs handed-over work one item at a time.
class MainLoop {
public:
    MainLoop() : thread_([this] { run(); }) {}
    ~MainLoop()
    {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    // Synchronous, like the frame's hand-over.
    void runSync(const std::function<void()>& work)
    {
        if (std::this_thread::get_id() == thread_.get_id()) {
            work();
            return;
        }
        bool done = false;
        std::unique_lock<std::mutex> hold(mutex_);
        queue_.push_back([&] {
            work();
            std::lock_guard<std::mutex> inner(mutex_);
            done = true;
            changed_.notify_all();
        });
        changed_.notify_all();
        changed_.wait(hold, [&] { return done; });
    }
    std::thread::id id() const { return thread_.get_id(); }
    int ran()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return ran_;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            changed_.wait(hold, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            std::function<void()> work = std::move(queue_.front());
            queue_.pop_front();
            ++ran_;
            hold.unlock();
            work();
            hold.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    bool stop_ = false;
    int ran_ = 0;
    std::thread thread_;
};

TEST(SystemUITest, HideFromAWorkerReturnsOnlyAfterTheMainThreadHasHidden)
{
    MainLoop main;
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
    EXPECT_EQ(main.ran(), 2);
}

TEST(SystemUITest, WithoutAHookTheWorkRunsOnTheCaller)
{
    vora::HideSystemUI();
    EXPECT_TRUE(vora::IsSystemUIHidden());
    vora::RestoreSystemUI();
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
    unsigned long tooShort = name.size();
    EXPECT_FALSE(vora::GetLoginName(buffer.data(), &tooShort));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(vora::GetLoginName(buffer.data(), &length));
    EXPECT_EQ(std::string(buffer.data()), name);
    EXPECT_FALSE(vora::GetLoginName(buffer.data(), nullptr));
}

TEST(UserTest, UserIdAndAdministratorRights)
{
    EXPECT_EQ(vora::GetUserID(), ::getuid());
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
