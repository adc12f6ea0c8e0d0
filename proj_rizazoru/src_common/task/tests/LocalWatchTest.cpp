// The local watch tick by tick: check intervals, colour-mode changes, signal matching and the CAL data it keeps.
#include <gtest/gtest.h>

#include <Poco/NotificationCenter.h>

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/DetailConfig.h"
#include "data/MonitorInfoXMLChangeNotification.h"
#include "task/SubPollingTask.h"
#include "task/TaskBase.h"
#include "task/tests/WatchFixture.h"
#include "twcommon/DisplayProfiles.h"
#include "twqz_test/TestManagementServer.h"

#include <lcms2.h>

namespace {

using tw::netagent::config::DetailConfig;
using tw::netagent::task::SubPollingTask;
using namespace watch_test;

class LocalWatchTest : public WatchFixture {};

// The expected ticks fit a counter that starts at the interval in force when the watch is made,
// rises by one each tick and runs the check once it reaches the current interval. Starting at 60
// with 180 set later, it needs 120 more ticks, so the check runs at 120 and then 180 ticks on, at
// 300.
TEST_F(LocalWatchTest, ChecksRunOnTheTicksTheirIntervalsGive)
{
    // `later` is set after the watch was made (0: not at all).
    struct Case {
        const char* what;
        const char* option;
        const char* initial;
        const char* later;
        std::vector<unsigned> ticks;
    };
    const Case cases[] = {
        {"3 from the start", "ColorModeCheckInterval", "3", nullptr, {1, 4, 7, 10}},
        {"3 after the default 1", "ColorModeCheckInterval", "1", "3", {2, 5, 8, 11}},
        {"0 is every tick", "ColorModeCheckInterval", "0", nullptr, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"1 is every tick", "SignalCheckInterval", "1", nullptr, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"180 after the default 60", "ProfileCheckInterval", "60", "180", {120, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset configuration, so an interval set by the case before
        // cannot leak in. The initial value must be set before the watch is made, because the
        // first due tick depends on it.
        DetailConfig::Inst().reset();
        DetailConfig::Inst().setOption(c.option, c.initial);
        SubPollingTask watch;
        if (c.later != nullptr)
            DetailConfig::Inst().setOption(c.option, c.later);
        const std::string option = c.option;
        std::vector<unsigned> ticks;
        // 300 ticks are just enough for the last case to reach its second run.
        for (unsigned tick = 1; tick <= 300; ++tick) {
            // All three counters advance on every tick, whichever option the case looks at.
            const bool colour = watch.checkColorModePollingCount();
            const bool profile = watch.checkProfilePollingCount();
            const bool signal = watch.checkSignalPollingCount();
            const bool ran = option == "ColorModeCheckInterval" ? colour
                             : option == "ProfileCheckInterval" ? profile
                                                                : signal;
            // Recording stops at the expected number of runs, since an interval of 3 would
            // otherwise give about a hundred entries. A late or missing run still shows as a
            // different list; runs after the last expected one are not compared.
            if (ran && (ticks.size() < c.ticks.size()))
                ticks.push_back(tick);
        }
        EXPECT_EQ(ticks, c.ticks);
    }
}

TEST_F(LocalWatchTest, AModeSwitchLogsItThenPostsTheProfileEventBeforeTheModeEvent)
{
    install(watchWorld());
    monitor().setNumber("Mode", 2);
    setModeName(5, "Movie");
    SubPollingTask watch;
    watch.runTask();
    // The first look only records the mode.
    EXPECT_TRUE(events_.events("mode").empty());
    EXPECT_TRUE(events_.events("profile").empty());

    monitor().setNumber("Mode", 5);
    // Drops what the first look posted, so the list below holds the events of the switch alone.
    events_.clear();
    watch.runTask();
    // No profile file for the mode exists: the profile event says so, and the mode event still follows.
    const std::string path = profiles_ + "/RK120(12345678)_TW_Movie.icc";
    const std::vector<std::string> expected = {"profile 12345678 " + path + " 2", "mode 12345678 5"};
    std::vector<std::string> modeEvents;
    // Both kinds are picked from the one full list because their order matters; asking for each
    // kind separately would lose it. Other events of the same tick, such as signal events, are
    // left out.
    for (const std::string& e : events_.events())
        if (e.rfind("profile", 0) == 0 || e.rfind("mode", 0) == 0)
            modeEvents.push_back(e);
    EXPECT_EQ(modeEvents, expected);
    EXPECT_EQ(logWith("did change color mode").size(), 1u);
    EXPECT_FALSE(logWith("<Monitor> RK120(12345678) did change color mode: 2 > 5.").empty());

    // Unchanged from here: nothing more.
    events_.clear();
    watch.runTask();
    EXPECT_TRUE(events_.events("mode").empty());
}

// The watch runs on the agent thread between exchanges: a change made while a server drips its answer
// is seen on the tick after the exchange's deadline ended it.
TEST_F(LocalWatchTest, AModeSwitchDuringADrippingExchangeIsSeenOnTheTickAfterItsDeadline)
{
    install(watchWorld());
    monitor().setNumber("Mode", 2);
    SubPollingTask watch;
    watch.runTask();
    ASSERT_TRUE(events_.events("mode").empty());

    // The timeout is static and so outlives this test's watch; it is put back to 0 after the
    // exchange.
    tw::netagent::task::TaskBase::setExchangeTimeout(std::chrono::milliseconds(1000));
    twqz_test::TestManagementServer server;
    server.setDefaultReply({200, std::string(100, 'x'), "text/xml", std::string::npos, 0, 200});
    // The switch waits for the request to arrive, so it falls while runClientSession is still busy
    // on the main thread.
    std::thread user([&] {
        server.waitForRequests(1, 3000);
        monitor().setNumber("Mode", 5);
    });
    FixedRequest request("<Report/>");
    // A failed EXPECT_THROW lets the test go on to the join. Leaving the test here with the thread
    // still joinable would end the whole process.
    EXPECT_THROW(watch.runClientSession(Poco::URI(server.url()), &request), Poco::Exception);
    // After the join the mode is certainly 5, so the next tick has the change to find.
    user.join();
    tw::netagent::task::TaskBase::setExchangeTimeout(std::chrono::milliseconds(0));

    watch.runTask();
    EXPECT_EQ(events_.events("mode"), std::vector<std::string>{"mode 12345678 5"});
}

TEST_F(LocalWatchTest, TheAssignedProfileMatchesTheModesFileIgnoringLetterCaseOnly)
{
    // The expected file is ".../profiles/RK120(12345678)_TW_Movie.icc".
    const std::string other = world_.root() + "/elsewhere";
    std::filesystem::create_directories(other);
    struct Case {
        const char* what;
        std::string assigned; // empty: nothing assigned
        const char* event;
    };
    // The assignment outlives a case, so nothing assigned comes first.
    const Case cases[] = {
        {"nothing assigned", "", "match 12345678 0"},
        {"the same path in other letter case", profiles_ + "/rk120(12345678)_tw_MOVIE.ICC", "match 12345678 1"},
        {"the same file name in another folder", other + "/RK120(12345678)_TW_Movie.icc", "match 12345678 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(watchWorld());
        monitor().setNumber("Mode", 0);
        setModeName(0, "Movie");
        if (!c.assigned.empty()) {
            cmsHPROFILE srgb = cmsCreate_sRGBProfile();
            // The assignment needs a real profile on disk, so an sRGB one is written under the
            // very path the case assigns.
            ASSERT_TRUE(cmsSaveProfileToFile(srgb, c.assigned.c_str()));
            cmsCloseProfile(srgb);
            ASSERT_TRUE(tw::profile::ApplyICCProfileByMonitorSerialProduct(kSerial, kProduct, c.assigned.c_str()));
        }
        events_.clear();
        SubPollingTask watch;
        watch.runTask();
        EXPECT_EQ(events_.events("match"), std::vector<std::string>{c.event});
    }
}

// The three digits stand for range, bit depth and EOTF, in that order, with 1 for a match. In the
// first case range 0 suits extension 1, 8 bits are too few for HLG and EOTF 3 is right for it,
// giving 101. With 10 bits and an unknown EOTF nothing is held against the signal, giving 111.
TEST_F(LocalWatchTest, SignalFlagsFollowTheCurrentModeAndTheSignal)
{
    // The monitor runs mode 0, whose settings come from the CAL data stored when it appeared.
    struct Case {
        const char* what;
        tw::ColorModeSettingsObject mode;
        int ports, extension, inputRange, bitDepth, eotf;
        const char* flags;
    };
    const Case cases[] = {
        {"HLG standard mode, 8 bits, EOTF 3", standardMode("HLG"), 1, 1, 0, 8, 3, "101"},
        {"HLG standard mode, EOTF unknown", standardMode("HLG"), 1, 1, 0, 10, -1, "111"},
        {"range extension 2 on range 0, 8 bits", standardMode("HLG"), 1, 2, 0, 8, 3, "001"},
        {"range extension 1 on range 1", standardMode("HLG"), 1, 1, 1, 10, 3, "011"},
        {"range extension 0 always", standardMode("HLG"), 1, 0, 1, 10, 3, "111"},
        {"two input ports", standardMode("HLG"), 2, 2, 0, 8, 2, "111"},
        {"calibration mode Formula on EOTF 2", calibrationMode("Formula"), 1, 1, 0, 10, 2, "110"},
        {"PQ is not PQ_1000", standardMode("PQ_1000"), 1, 1, 0, 8, 2, "110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(watchWorld());
        monitor().setNumber("Mode", 0);
        // The Formula mode is stored second each time. It accepts 8 bits where HLG does not, so a
        // watch that took the wrong entry would show in the middle digit.
        storeCal(calWith({c.mode, calibrationMode("Formula")}));
        monitor().setNumber("InputPortCount", c.ports);
        monitor().setNumber("RangeExtension", c.extension);
        setSignal(c.inputRange, c.bitDepth, c.eotf);
        events_.clear();
        SubPollingTask watch;
        watch.runTask();
        EXPECT_EQ(events_.events("signal"), std::vector<std::string>{std::string("signal 12345678 ") + c.flags});
    }
}

// With an HLG mode stored, this same signal and range extension give 001; with no settings to
// compare against, nothing counts as a mismatch.
TEST_F(LocalWatchTest, WithoutStoredCalDataEveryFlagIsTrue)
{
    install(watchWorld());
    setSignal(0, 8, 3);
    monitor().setNumber("RangeExtension", 2);
    SubPollingTask watch;
    watch.runTask();
    EXPECT_EQ(events_.events("signal"), std::vector<std::string>{"signal 12345678 111"});
}

TEST_F(LocalWatchTest, TheSignalCheckUsesCalDataWrittenSinceTheMonitorAppeared)
{
    install(watchWorld());
    monitor().setNumber("Mode", 0);
    storeCal(calWith({standardMode("HLG")}));
    setSignal(0, 8, 3);
    // With an interval of 1 the second runTask checks the signal again; a longer one could skip
    // that tick.
    DetailConfig::Inst().setOption("SignalCheckInterval", "1");
    SubPollingTask watch;
    watch.runTask();
    EXPECT_EQ(events_.events("signal"), std::vector<std::string>{"signal 12345678 101"});

    // The mode becomes an SDR calibration mode; whoever wrote it tells the agent.
    storeCal(calWith({calibrationMode("Formula")}));
    // Poco delivers the notification on this thread before the call returns, so the watch has been
    // told by the next tick. The notification center takes over the new object.
    Poco::NotificationCenter::defaultCenter().postNotification(
        new tw::netagent::MonitorInfoXMLChangeNotification(kSerial, kProduct));
    events_.clear();
    watch.runTask();
    // The signal is unchanged and the mode alone differs: 8 bits are now enough, but EOTF 3 no
    // longer fits, so 101 becomes 110.
    EXPECT_EQ(events_.events("signal"), std::vector<std::string>{"signal 12345678 110"});
    std::string stored;
    ASSERT_TRUE(watch.getMonitorInfoXML(kSerial, kProduct, stored));
    EXPECT_NE(stored.find("Calibration Formula"), std::string::npos);
}

TEST_F(LocalWatchTest, TheFirstTickTakesEveryMonitorAsNewAndRecordsItsModeQuietly)
{
    // The second monitor, 12345679, gets no CAL data, so the two can be told apart below.
    install(watchWorld({"12345679"}));
    storeCal(calWith({standardMode("HLG")}));
    SubPollingTask watch;
    EXPECT_TRUE(watch.isInitialMonitor(kSerial, kProduct));
    watch.runTask();
    EXPECT_FALSE(watch.isInitialMonitor(kSerial, kProduct));
    EXPECT_FALSE(watch.isInitialMonitor("12345679", kProduct));
    // Only the monitor with CAL data gets its profiles made; both get a signal event, no mode event.
    EXPECT_EQ(logWith("Create profiles.").size(), 1u);
    EXPECT_FALSE(logWith("RK120(12345678) Create profiles.").empty());
    EXPECT_EQ(events_.events("signal").size(), 2u);
    EXPECT_TRUE(events_.events("mode").empty());
    std::string stored;
    EXPECT_TRUE(watch.getMonitorInfoXML(kSerial, kProduct, stored));
    EXPECT_FALSE(watch.getMonitorInfoXML("12345679", kProduct, stored));
}

} // namespace
