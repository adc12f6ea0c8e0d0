// Subscriptions to system events over real connections, and holding the
// subscribers' commands while devices are re-detected.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "MediatorPair.h"
#include "TestClient.h"
#include "vora/DeviceNotificationManager.h"
#include "vora/FlexMediator.h"
#include "vora/FlexMediatorParamsFactory.h"
#include "vora/SystemNotificationManager.h"

namespace {

using server_test::TestClient;

// Compared as a whole, so an event arriving in place of this reply fails the check too.
const std::vector<std::string> kVersionReply = {"Return", "Version", "ovframe", "65536"};

// Connections with the framework's own command table, already past the handshake.
class NotificationTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
    // listening port.
    void SetUp() override { ASSERT_NE(pair_.port(), 0); }
    // A new client and its mediator.
    std::pair<std::unique_ptr<TestClient>, std::unique_ptr<vora::FlexMediator>> connect() { return pair_.connect(); }
    // Everything sent before has been dispatched once Version is answered.
    static void sync(TestClient& client)
    {
        // The reply must be the very next message, so this also proves that no unexpected event
        // was waiting for the client.
        client.sendStrings({"Version"});
        EXPECT_EQ(client.nextStrings(), kVersionReply);
    }
    // Polls each millisecond for up to 10 seconds. The assertion leaves only this helper; the
    // calling test records the failure but carries on.
    static void waitUntilEnded(vora::FlexMediator& mediator)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mediator.isConnected() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(mediator.isConnected());
    }

    // One instance serves the whole process, so a subscription can outlast a test unless its
    // connection ends.
    vora::SystemNotificationManager& system_ = vora::SystemNotificationManager::Inst();
    server_test::MediatorPair pair_;
};

// Subscribers are kept once each, so the second registration changes nothing. Two different events
// are raised so that a duplicate of the first would turn up where the second is expected.
TEST_F(NotificationTest, RegisteringTwiceDeliversEachEventOnce)
{
    auto a = connect();
    a.first->sendStrings({"FlexRegisterSystemNotification"});
    a.first->sendStrings({"FlexRegisterSystemNotification", "ignored"});
    sync(*a.first);
    system_.notifySessionDeactivate();
    system_.notifySystemTimeChange();
    EXPECT_EQ(a.first->nextStrings(), std::vector<std::string>{"SessionDeactivate"});
    EXPECT_EQ(a.first->nextStrings(), std::vector<std::string>{"SystemTimeChange"});
    // Catches a duplicate of the last event, which would arrive before the reply.
    sync(*a.first);
}

// Unsubscribing without a subscription must do no harm, and the command sent in bytes form must
// not subscribe.
TEST_F(NotificationTest, UnsubscribedOrBytesFormSubscribedConnectionsGetNoEvents)
{
    auto a = connect();
    a.first->sendStrings({"FlexUnregisterSystemNotification"});
    a.first->sendBytes("FlexRegisterSystemNotification");
    sync(*a.first);
    EXPECT_FALSE(system_.isRegistered(a.second.get()));
    system_.notifySessionActivate();
    // The first thing to arrive is the answer, not an event.
    sync(*a.first);
}

TEST_F(NotificationTest, EverySubscriberGetsTheEventWithoutArguments)
{
    auto a = connect();
    auto b = connect();
    for (auto* client : {a.first.get(), b.first.get()}) {
        client->sendStrings({"FlexRegisterSystemNotification"});
        // Events are raised on the test thread, so each registration must have been carried out
        // before the first one.
        sync(*client);
    }
    vora::SystemNotificationManager& m = vora::SystemNotificationManager::Inst();
    const std::pair<std::function<void()>, const char*> events[] = {
        {[&m] { m.notifySessionActivate(); }, "SessionActivate"},
        {[&m] { m.notifySessionDeactivate(); }, "SessionDeactivate"},
        {[&m] { m.notifySessionLock(); }, "SessionLock"},
        {[&m] { m.notifySessionUnlock(); }, "SessionUnlock"},
        {[&m] { m.notifySystemTimeChange(); }, "SystemTimeChange"},
        {[&m] { m.notifyHotKey(); }, "HotKey"},
    };
    for (const auto& event : events) {
        event.first();
        for (auto* client : {a.first.get(), b.first.get()})
            EXPECT_EQ(client->nextStrings(), std::vector<std::string>{event.second});
    }
    b.first->sendStrings({"FlexUnregisterSystemNotification"});
    sync(*b.first);
    system_.notifySessionActivate();
    EXPECT_EQ(a.first->nextStrings(), std::vector<std::string>{"SessionActivate"});
    sync(*b.first);
}

TEST_F(NotificationTest, AnEndedConnectionIsNoLongerSentTo)
{
    auto a = connect();
    auto b = connect();
    for (auto* client : {a.first.get(), b.first.get()}) {
        client->sendStrings({"FlexRegisterSystemNotification"});
        sync(*client);
    }
    a.first->close();
    // The server side notices the close on its own time, hence the wait. The next check also
    // requires that the subscription is gone by the time isConnected turns false.
    waitUntilEnded(*a.second);
    EXPECT_FALSE(system_.isRegistered(a.second.get()));
    system_.notifySessionActivate();
    EXPECT_EQ(b.first->nextStrings(), std::vector<std::string>{"SessionActivate"});
}

// The confirmation is expected as the first message although current devices are sent before it,
// so this test needs a machine where no monitor or color sensor is detected.
TEST_F(NotificationTest, DeviceSubscriptionIsConfirmedAndCanBeEnded)
{
    auto a = connect();
    for (int twice = 0; twice < 2; ++twice) {
        a.first->sendStrings({"FlexRegisterDeviceNotification"});
        EXPECT_EQ(a.first->nextStrings(), std::vector<std::string>{"FlexRegisterDeviceNotificationComplete"});
    }
    EXPECT_TRUE(vora::DeviceNotificationManager::Inst().isRegistered(a.second.get()));
    a.first->sendStrings({"FlexUnregisterDeviceNotification"});
    sync(*a.first);
    EXPECT_FALSE(vora::DeviceNotificationManager::Inst().isRegistered(a.second.get()));
}

// Version is sent before the event is dispatched, yet its reply must come second: the command
// waits for the proc lock, while dispatching needs only the lock of the subscriber set.
TEST_F(NotificationTest, LockedSubscribersRunNoCommandUntilUnlocked)
{
    auto a = connect();
    auto quiet = connect();
    a.first->sendStrings({"FlexRegisterSystemNotification"});
    sync(*a.first);
    system_.lockMediators();
    a.first->sendStrings({"Version"});
    // Connections that are not subscribed go on meanwhile.
    sync(*quiet.first);
    system_.dispatchMessageAsync("DuringTheUpdate", {"x"});
    system_.unlockMediators();
    EXPECT_EQ(a.first->nextStrings(), (std::vector<std::string>{"DuringTheUpdate", "x"}));
    EXPECT_EQ(a.first->nextStrings(), kVersionReply);
}

TEST_F(NotificationTest, ASubscriberThatEndsWhileLockedIsFreedOnlyAfterTheUnlock)
{
    auto a = connect();
    a.first->sendStrings({"FlexRegisterSystemNotification"});
    sync(*a.first);
    system_.lockMediators();
    a.first->close();
    waitUntilEnded(*a.second);
    EXPECT_FALSE(system_.isRegistered(a.second.get()));
    // Ownership moves to the thread, so the unique_ptr does not delete the mediator a second time.
    vora::FlexMediator* ended = a.second.release();
    // Deleting needs its own thread because it is expected to wait for the pin that lockMediators
    // took. On the test thread it would block before reaching the unlock that ends the wait.
    std::thread deleter([ended] { delete ended; });
    system_.unlockMediators();
    deleter.join();
}

} // namespace
