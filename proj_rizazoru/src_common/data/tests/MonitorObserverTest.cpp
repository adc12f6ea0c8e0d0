/*
 * Checks how a MonitorObserver carries notifications from a Poco notification center to the
 * callbacks of an ApplicationObserver. A recording observer turns the callbacks into lines of
 * text, kept in a list that belongs to the test along with a deletion counter, so both can still
 * be read once the observer is gone. The tests add the adapter to a center, post, remove it again
 * and compare the texts, the thread or the deletion count.
 */
#include <gtest/gtest.h>

#include <Poco/NotificationCenter.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/MonitorObserver.h"

namespace {

using namespace tw::netagent;

// Writes down every call, with the calling thread and whether the texts were copies.
class RecordingObserver : public ApplicationObserver {
public:
    struct Call {
        std::string what;
        std::thread::id thread;
    };

    // The counter and the list are held by reference and must outlive the observer; the tests
    // declare them before the adapter, so they are destroyed after it.
    RecordingObserver(int& deleted, std::vector<Call>& calls) : deleted_(deleted), calls_(calls) {}
    ~RecordingObserver() override { ++deleted_; }

    void applicationDidChangeMonitorInfoXML(const char* serial, const char* product) override
    {
        note("xml " + std::string(serial) + " " + product);
    }
    void monitorDidChangeColorMode(const char* serial, const char* product, unsigned int index) override
    {
        note("mode " + std::string(serial) + " " + product + " " + std::to_string(index));
    }
    void applicationDidChangeICCProfile(const char* serial, const char* product, const char* path,
                                        ErrorCode code) override
    {
        // Compares addresses, not text: an equal pointer means that the notification's own buffer
        // was handed out. The extra entry then makes the call count 2 where the thread test
        // expects 1.
        if (seen_ && path == seen_->profilePath.value.c_str())
            note("profile path not copied");
        note("profile " + std::string(serial) + " " + product + " " + path + " " + std::to_string(code));
    }
    void applicationDidCheckICCProfileMatching(const char* serial, const char* product, bool matches) override
    {
        note("matching " + std::string(serial) + " " + product + " " + (matches ? "yes" : "no"));
    }
    void applicationDidCheckSignalMatching(const char* serial, const char* product, bool range, bool depth,
                                           bool eotf) override
    {
        // to_string turns a bool into 1 or 0, so true, false, true ends as "101".
        note("signal " + std::string(serial) + " " + product + " " + std::to_string(range) + std::to_string(depth) +
             std::to_string(eotf));
    }
    void applicationDidFinishInitialProcess() override { note("initial"); }

    // The notification whose texts must not be handed on as they are.
    ApplicationChangeProfileNotification* seen_ = nullptr;

private:
    void note(const std::string& what) { calls_.push_back({what, std::this_thread::get_id()}); }

    int& deleted_;
    std::vector<Call>& calls_;
};

// The center takes over each new notification through a Poco AutoPtr, so nothing is deleted here.
void postAllSix(Poco::NotificationCenter& center)
{
    center.postNotification(new MonitorInfoXMLChangeNotification("S1", "P1"));
    center.postNotification(new ApplicationChangeProfileNotification("S1", "P1", "/p/a.icc", ErrorCodeProfileApplied));
    center.postNotification(new MonitorColorModeChangeNotification("S1", "P1", 3));
    center.postNotification(new ProfileMatchingNotification("S1", "P1", false));
    center.postNotification(new SignalMatchingNotification("S1", "P1", true, false, true));
    center.postNotification(new InitialProcessNotification);
}

TEST(MonitorObserverTest, EachNotificationReachesItsCallbackInPostingOrder)
{
    int deleted = 0;
    std::vector<RecordingObserver::Call> calls;
    Poco::NotificationCenter center;
    auto adapter = std::make_shared<MonitorObserver>(new RecordingObserver(deleted, calls));
    adapter->addTo(center);
    postAllSix(center);
    adapter->removeFrom(center);

    std::vector<std::string> what;
    for (const auto& call : calls)
        what.push_back(call.what);
    EXPECT_EQ(what, (std::vector<std::string>{"xml S1 P1", "profile S1 P1 /p/a.icc 0", "mode S1 P1 3",
                                              "matching S1 P1 no", "signal S1 P1 101", "initial"}));
    // Removal from the center leaves the observer alive, because the adapter that owns it still
    // exists at this point.
    EXPECT_EQ(deleted, 0);
}

TEST(MonitorObserverTest, NullObserverIgnoresEveryNotification)
{
    Poco::NotificationCenter center;
    MonitorObserver adapter(nullptr);
    adapter.addTo(center);
    postAllSix(center);
    // A null observer does not stop the adapter from registering; the notifications arrive and are
    // dropped.
    EXPECT_TRUE(center.hasObservers());
    adapter.removeFrom(center);
    EXPECT_FALSE(center.hasObservers());
}

TEST(MonitorObserverTest, RemovingDeletesTheObserverOnceAndLaterPostsReachNothing)
{
    int deleted = 0;
    std::vector<RecordingObserver::Call> calls;
    // The default center is shared by the whole process, so an adapter left in it would also hear
    // the posts of other tests.
    Poco::NotificationCenter& center = Poco::NotificationCenter::defaultCenter();
    auto adapter = std::make_shared<MonitorObserver>(new RecordingObserver(deleted, calls));
    adapter->addTo(center);
    center.postNotification(new InitialProcessNotification);
    ASSERT_EQ(calls.size(), 1u);

    adapter->removeFrom(center);
    // Gives up the test's only reference; the count of 1 right after shows that the center kept
    // none.
    adapter.reset();
    EXPECT_EQ(deleted, 1);
    postAllSix(center);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(deleted, 1);
}

TEST(MonitorObserverTest, CallbacksRunOnThePostingThreadWithCopiedTexts)
{
    int deleted = 0;
    std::vector<RecordingObserver::Call> calls;
    Poco::NotificationCenter center;
    auto* observer = new RecordingObserver(deleted, calls);
    MonitorObserver adapter(observer);
    adapter.addTo(center);

    std::thread::id poster;
    std::thread agent([&] {
        poster = std::this_thread::get_id();
        // The Ptr keeps the notification alive while seen_ points at it.
        ApplicationChangeProfileNotification::Ptr notification(
            new ApplicationChangeProfileNotification("S2", "P2", "/p/b.icc", ErrorCodeProfileFileMissing));
        observer->seen_ = notification.get();
        center.postNotification(notification);
        observer->seen_ = nullptr;
    });
    agent.join();
    adapter.removeFrom(center);

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "profile S2 P2 /p/b.icc 2");
    // poster is written in the other thread and read here after the join, so it needs no lock.
    EXPECT_EQ(calls[0].thread, poster);
    EXPECT_NE(calls[0].thread, std::this_thread::get_id());
}

} // namespace
