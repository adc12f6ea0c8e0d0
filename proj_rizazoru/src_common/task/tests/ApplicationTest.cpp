/*
 * Tests the agent through its Application facade: option values, the refusal to run before init,
 * tick timing, pause and exit, shared ownership and observers. The loop tests hang a lambda on the
 * polling task with setLocalWatch, then run the loop in the calling thread with run(false) or in
 * the background with run(true). The agent lives in the process-wide sharedImpl, so the fixture
 * lets go of its Application before the base fixture cleans up. Exact intervals are checked in
 * virtual time; tests with a background loop use real time.
 */
#include <gtest/gtest.h>

#include <Poco/Logger.h>
#include <Poco/NotificationCenter.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "clock/Clock.h"
#include "config/Application.h"
#include "config/DetailConfig.h"
#include "data/InitialProcessNotification.h"
#include "task/ApplicationImpl.h"
#include "task/tests/AgentFixture.h"

namespace {

using tw::netagent::Application;
using tw::netagent::config::DetailConfig;

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Needs a live agent: sharedImpl is null once a facade has been deleted.
tw::netagent::task::MainPollingTask& pollingTask() { return tw::netagent::sharedImpl->pollingTask(); }

class ApplicationTest : public AgentFixture {
protected:
    explicit ApplicationTest(bool realTime = false) : AgentFixture(realTime) {}
    // Runs before ~AgentFixture, so the agent is gone by the time the exit and abort marks are
    // cleared.
    ~ApplicationTest() override { app_.reset(); }

    // A fresh agent, initialised, with the quiet options.
    Application& started()
    {
        app_ = std::make_unique<Application>();
        // init() puts the options back to their defaults, so the quiet ones can only be set after
        // it.
        app_->init();
        setQuietOptions();
        return *app_;
    }

    std::unique_ptr<Application> app_;
};

class RealTimeApplicationTest : public ApplicationTest {
protected:
    // The test thread sleeps in real time while the loop ticks on its own thread, so the agent's
    // clock has to keep the same pace.
    RealTimeApplicationTest() : ApplicationTest(true) {}
};

TEST_F(ApplicationTest, SetOptionFollowsTheValueRules)
{
    Application& app = started();
    const DetailConfig& options = DetailConfig::Inst();
    struct Case {
        const char* key;
        const char* value;
        bool (*holds)(const DetailConfig&);
    };
    // The rows run in order on one agent and lean on each other: "0" replaces the 12 read from
    // "12abc", and the two bad numbers after it must leave that 0. The unknown key must leave the
    // 2 that Application got three rows earlier.
    const Case cases[] = {
        {"HttpsVerification", "TRUE", [](const DetailConfig& o) { return o.HttpsVerification.value; }},
        {"HttpsVerification", "yes", [](const DetailConfig& o) { return !o.HttpsVerification.value; }},
        {"RunWithoutConnectionFile", "True", [](const DetailConfig& o) { return o.RunWithoutConnectionFile.value; }},
        {"PollingInterval", "12abc", [](const DetailConfig& o) { return o.PollingInterval.value == 12u; }},
        {"PollingInterval", "0", [](const DetailConfig& o) { return o.PollingInterval.value == 0u; }},
        // No number at the start, or past the range: the option stays as it was.
        {"PollingInterval", "abc", [](const DetailConfig& o) { return o.PollingInterval.value == 0u; }},
        {"PollingInterval", "99999999999", [](const DetailConfig& o) { return o.PollingInterval.value == 0u; }},
        {"Application", "2", [](const DetailConfig& o) { return o.Application.value == 2u; }},
        {"ProfileDirectory", " /x y ", [](const DetailConfig& o) { return o.ProfileDirectory.value == " /x y "; }},
        {"CertificateFile", "/ca.pem", [](const DetailConfig& o) { return o.CertificateFile.value == "/ca.pem"; }},
        {"NoSuchKey", "1", [](const DetailConfig& o) { return o.Application.value == 2u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        app.setOption(c.key, c.value);
        EXPECT_TRUE(c.holds(options));
    }
    // A null key or value is ignored, so Application keeps its 2.
    app.setOption(nullptr, "1");
    app.setOption("Application", nullptr);
    EXPECT_EQ(options.Application.value, 2u);

    // Options set before init are lost.
    app.init();
    // The table left 0, false and 2 in these options; the second init() brings back 180, true and
    // 1.
    EXPECT_EQ(options.PollingInterval.value, 180u);
    EXPECT_TRUE(options.HttpsVerification.value);
    EXPECT_EQ(options.Application.value, 1u);
}

TEST_F(ApplicationTest, AnInvalidLogLevelWarnsAndKeepsTheLevel)
{
    Application& app = started();
    app.setOption("LogLevel", "error");
    EXPECT_EQ(Poco::Logger::root().getLevel(), Poco::Message::PRIO_ERROR);
    // Moving from error to warning first gives the bad value a level to keep that is neither the
    // default nor the earlier one.
    app.setOption("LogLevel", "warning");
    app.setOption("LogLevel", "loudest");
    EXPECT_EQ(DetailConfig::Inst().LogLevel.value, "warning");
    EXPECT_EQ(Poco::Logger::root().getLevel(), Poco::Message::PRIO_WARNING);
    EXPECT_TRUE(logHas("[Warning]\t<Logger> Unknown log level \"loudest\""));
}

TEST_F(ApplicationTest, RunBeforeInitIsRefusedAndLogged)
{
    Application app;
    // Set directly on DetailConfig, because init() is not called here and the refusal still has to
    // reach a log the test can read.
    DetailConfig::Inst().setOption("LogFile", log_);
    EXPECT_EQ(app.run(false), 1);
    const std::vector<std::string> lines = logLines();
    // Keeps the unsigned size() - 3 below from wrapping round.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "[Information]\t----------");
    EXPECT_EQ(lines[lines.size() - 2], "[Information]\t<Application> Run.");
    EXPECT_EQ(lines[lines.size() - 1], "[Warning]\t<Application> Not initialized yet.");
}

TEST_F(ApplicationTest, TicksStartAfterATenthThenASecondAfterEachTickEnded)
{
    Application& app = started();
    std::vector<double> starts;
    pollingTask().setLocalWatch([&] {
        starts.push_back(twqz::clock::nowMs());
        twqz::clock::wait(250); // the tick's own work
        // The third tick ends the loop from inside, so run(false) returns without a second thread.
        if (starts.size() == 3)
            tw::netagent::task::TaskBase::setWillExit(true);
        return true;
    });
    const double begin = twqz::clock::nowMs();
    EXPECT_EQ(app.run(false), 0);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_DOUBLE_EQ(starts[0] - begin, 100.0);
    // 250 ms of work plus 1000 ms counted from the tick's end. A period counted from start to
    // start would give 1000.
    EXPECT_DOUBLE_EQ(starts[1] - starts[0], 1250.0);
    EXPECT_DOUBLE_EQ(starts[2] - starts[1], 1250.0);

    // The log of a run, in the agent's line pattern.
    const std::regex pattern(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\S*\t\[Information\]\t)");
    std::vector<std::string> raw;
    {
        // Read raw, since logLines() gives the lines without their time stamps.
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);)
            raw.push_back(line);
    }
    std::size_t first = 0;
    while (first < raw.size() && raw[first].find("\t----------") == std::string::npos)
        ++first;
    // The index found in the raw file is used on logLines() below, so both must hold the same
    // lines in the same order.
    ASSERT_LT(first + 2, raw.size());
    EXPECT_TRUE(std::regex_search(raw[first], pattern)) << raw[first];
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(lines[first + 1], "[Information]\t<Application> Run.");
    EXPECT_EQ(lines.back(), "[Information]\t<Application> Exit.");
}

TEST_F(ApplicationTest, WithoutAConnectionFileTheLoopEndsNormallyAfterTheFirstTick)
{
    Application& app = started();
    // Takes back the quiet option; the loop then stops before it reaches the watch, yet run()
    // still answers 0.
    app.setOption("RunWithoutConnectionFile", "false");
    int watches = 0;
    pollingTask().setLocalWatch([&] { ++watches; });
    EXPECT_EQ(app.run(false), 0);
    EXPECT_EQ(watches, 0);
    EXPECT_TRUE(tw::netagent::sharedImpl->isStopped());
    EXPECT_FALSE(logHas("Run without Connection file."));
    EXPECT_EQ(logLines().back(), "[Information]\t<Application> Exit.");
}

TEST_F(ApplicationTest, ExitAndPauseOnAnAgentNeverRunReturnAtOnce)
{
    Application& app = started();
    const Clock::time_point start = Clock::now();
    app.pause();
    app.exit();
    // With no loop running there is no tick to wait for.
    EXPECT_LT(msSince(start), 200);
    // The pause holds for a later run: it ticks without work until resume.
    std::atomic<int> ticks{0};
    pollingTask().setLocalWatch([&] {
        ++ticks;
        return true;
    });
    // run(false) blocks until the exit, so it gets a thread of its own.
    std::thread loop([&] { EXPECT_EQ(app.run(false), 0); });
    for (int i = 0; i < 100 && tw::netagent::sharedImpl->isStopped(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Gives the paused loop time to tick; a zero read straight after the start would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ticks.load(), 0);
    app.resume();
    for (int i = 0; i < 100 && ticks.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(ticks.load(), 0);
    app.exit();
    // The loop's lambda refers to locals of this test, so the thread has to end before they do.
    loop.join();
}

TEST_F(RealTimeApplicationTest, RunAsyncOnceExitWorksWhilePaused)
{
    Application& app = started();
    std::atomic<int> ticks{0};
    pollingTask().setLocalWatch([&] {
        ++ticks;
        return true;
    });
    EXPECT_EQ(app.run(true), 0);
    // One loop at a time: a second run is refused with 1 while the first goes on.
    EXPECT_EQ(app.run(true), 1);
    for (int i = 0; i < 50 && ticks.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(ticks.load(), 1);

    app.pause();
    // Relies on pause() returning only after the tick in progress has ended. The 1300 ms below
    // outlast the one-second gap between ticks, so a loop that ignored the pause would be caught.
    const int whenPaused = ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(ticks.load(), whenPaused);

    const Clock::time_point start = Clock::now();
    app.exit();
    EXPECT_LT(msSince(start), 1500);
    // Checked with no wait in between: exit() returns only once the loop has stopped, paused or
    // not.
    EXPECT_TRUE(tw::netagent::sharedImpl->isStopped());
    EXPECT_TRUE(logHas("[Information]\t<Application> Pause."));
    EXPECT_EQ(logLines().back(), "[Information]\t<Application> Exit.");
}

TEST_F(RealTimeApplicationTest, AThrowingTickEndsOnlyItselfAndExitStillWorks)
{
    Application& app = started();
    std::atomic<int> ticks{0};
    pollingTask().setLocalWatch([&]() -> bool {
        // Counted before the throw, so only the first tick fails.
        if (++ticks == 1)
            throw std::runtime_error("tick broke");
        return true;
    });
    EXPECT_EQ(app.run(true), 0);
    for (int i = 0; i < 100 && ticks.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(ticks.load(), 2);
    app.exit();
    EXPECT_TRUE(logHas("[Error]\t<Application> tick broke"));
    // The busy state must not outlive the tick that threw.
    EXPECT_FALSE(pollingTask().isBusy());
}

TEST_F(RealTimeApplicationTest, TwoFacadesShareOneAgentAndDeletingEitherEndsIt)
{
    Application& first = started();
    Application second;
    pollingTask().setLocalWatch([] { return true; });
    EXPECT_EQ(first.run(true), 0);
    EXPECT_EQ(second.run(true), 1);
    app_.reset(); // stops and deletes the agent
    EXPECT_EQ(tw::netagent::sharedImpl, nullptr);
    // The second facade now has no agent behind it: run() refuses with 1, initWithArgs() reports
    // failure with 0, and the other calls do nothing.
    EXPECT_EQ(second.run(true), 1);
    EXPECT_EQ(second.initWithArgs(0, nullptr), 0);
    second.pause();
    second.resume();
    second.exit();
}

TEST_F(ApplicationTest, ObserversReceiveTheEventsUntilRemovedOrTheAgentGoes)
{
    Application& app = started();
    int finishedA = 0, finishedB = 0;
    bool deletedA = false, deletedB = false;
    // The application takes ownership: removeObserver() deletes this one and the agent's end
    // deletes the other. The pointer is kept only to name it for removal.
    auto* a = new CountingObserver(finishedA, &deletedA);
    app.addObserver(a);
    app.addObserver(new CountingObserver(finishedB, &deletedB));
    // Poco delivers in the calling thread and takes over the notification, so the counts can be
    // checked at once.
    Poco::NotificationCenter::defaultCenter().postNotification(new tw::netagent::InitialProcessNotification);
    EXPECT_EQ(finishedA, 1);
    EXPECT_EQ(finishedB, 1);

    app.removeObserver(a);
    EXPECT_TRUE(deletedA);
    // The observer is already deleted, so the pointer may only be compared, not followed.
    app.removeObserver(a); // no longer registered: ignored
    Poco::NotificationCenter::defaultCenter().postNotification(new tw::netagent::InitialProcessNotification);
    EXPECT_EQ(finishedA, 1);
    EXPECT_EQ(finishedB, 2);

    app_.reset();
    EXPECT_TRUE(deletedB);
    Poco::NotificationCenter::defaultCenter().postNotification(new tw::netagent::InitialProcessNotification);
    EXPECT_EQ(finishedB, 2);
}

TEST_F(ApplicationTest, InitWithArgsTakesTheKeyValuePairs)
{
    Application app;
    // Seven entries: the program's name, a null that is skipped, two pairs whose keys carry a
    // leading "-", and a last key without a value, which sets nothing.
    const char* argv[] = {"/bin/host", nullptr, "-LogLevel", "error", "-HttpsVerification", "FALSE", "-ConfigFile"};
    // Here 1 means success, unlike run(), where it is the refusal.
    EXPECT_EQ(app.initWithArgs(7, argv), 1);
    EXPECT_EQ(DetailConfig::Inst().LogLevel.value, "error");
    EXPECT_FALSE(DetailConfig::Inst().HttpsVerification.value);
    EXPECT_TRUE(DetailConfig::Inst().ConfigFile.value.empty());
    EXPECT_TRUE(tw::netagent::sharedImpl->isInitialized());
}

} // namespace
