// Device updates against connections caught mid-command: re-subscribing while an update waits
// for the connection, and a connection that ends while an update waits for it.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "MediatorPair.h"
#include "SimWorld.h"
#include "TestClient.h"
#include "vora/DeviceNotificationManager.h"
#include "vora/FlexMediator.h"
#include "vora/FlexMediatorParamsFactory.h"

namespace {

using devices_test::SimWorld;
using server_test::TestClient;
using Message = std::vector<std::string>;

const Message kComplete = {"FlexRegisterDeviceNotificationComplete"};
const Message kVersionReply = {"Return", "Version", "ovframe", "65536"};

pid_t currentTid() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// True once the kernel reports the thread asleep (blocked on a lock, as nothing else here sleeps).
bool waitUntilAsleep(pid_t tid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path);
        std::string stat;
        std::getline(in, stat);
        std::size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S')
            return true;
        std::this_thread::yield();
    }
    return false;
}

// A thread that reports its kernel id before it runs the work.
class Worker {
public:
    explicit Worker(std::function<void()> work)
        : thread_([this, work] {
              tid_.set_value(currentTid());
              work();
              done_ = true;
          })
    {
        tid = tid_.get_future().get();
    }
    ~Worker() { join(); }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool done() const { return done_; }

    pid_t tid = 0;

private:
    std::promise<pid_t> tid_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class DeviceEventLocks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(pair_.port(), 0); }
    std::pair<std::unique_ptr<TestClient>, std::unique_ptr<vora::FlexMediator>> connect() { return pair_.connect(); }
    static int untilComplete(TestClient& c)
    {
        int devices = 0;
        for (Message m = c.nextStrings(); !m.empty() && m != kComplete; m = c.nextStrings())
            ++devices;
        return devices;
    }

    SimWorld world_;
    server_test::MediatorPair pair_;
    vora::DeviceNotificationManager& events_ = vora::DeviceNotificationManager::Inst();
};

TEST_F(DeviceEventLocks, ResubscribingWhileAnUpdateWaitsForTheConnectionDoesNotDeadlock)
{
    auto a = connect();
    a.first->sendStrings({"FlexRegisterDeviceNotification"});
    EXPECT_EQ(untilComplete(*a.first), 3);

    // This thread plays a command of the connection: it holds the proc lock.
    a.second->lockProc();
    SimWorld::simctl({"unplug", "20000001"});
    Worker update([this] { events_.updateMonitor(0); });
    ASSERT_TRUE(waitUntilAsleep(update.tid));
    EXPECT_FALSE(update.done());
    // The update holds the device-event lock and waits for our proc lock.
    events_.registerMediator(a.second.get());
    a.second->unlockProc();
    update.join();

    // The current devices as they were, then the update's event.
    EXPECT_EQ(untilComplete(*a.first), 3);
    EXPECT_EQ(a.first->nextStrings(), (Message{"RemovedMonitor", "20000001", "RK111"}));
    a.first->sendStrings({"Version"});
    EXPECT_EQ(a.first->nextStrings(), kVersionReply);
}

TEST_F(DeviceEventLocks, AnEndedConnectionIsNotFreedWhileAnUpdateWaitsForIt)
{
    auto a = connect();
    auto b = connect();
    for (auto* c : {a.first.get(), b.first.get()}) {
        c->sendStrings({"FlexRegisterDeviceNotification"});
        EXPECT_EQ(untilComplete(*c), 3);
    }
    a.second->lockProc();
    SimWorld::simctl({"unplug", "SIM000001"});
    Worker update([this] { events_.updateColorSensor(); });
    ASSERT_TRUE(waitUntilAsleep(update.tid));

    // The connection ends and is freed on another thread, as the server's sweep does.
    a.first->close();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (a.second->isConnected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(a.second->isConnected());
    EXPECT_FALSE(events_.isRegistered(a.second.get()));
    vora::FlexMediator* ended = a.second.release();
    Worker sweep([ended] { delete ended; });
    ASSERT_TRUE(waitUntilAsleep(sweep.tid));
    // Still pinned by the waiting update.
    EXPECT_FALSE(sweep.done());
    ended->unlockProc();
    update.join();
    sweep.join();
    // The update went on for the connection that stayed.
    Message removed = b.first->nextStrings();
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], "RemovedColorSensor");
}

} // namespace
