/*
 * Runs the agent through its Application entry point against a scripted test server, and checks
 * when it contacts the server, what it sends to register and how it treats the answers. A test
 * writes a connection file, has runTicks build and run an agent for a number of ticks, then looks
 * at the server's recorded requests, the tick counts, the config file and the log. The local watch
 * and the client report are replaced by callbacks that count in watches_ and reportTicks_. These
 * counts outlive a run, so a test that runs several agents drops the old agent and resets the
 * counts in between.
 */
#include <gtest/gtest.h>

#include <Poco/NotificationCenter.h>
#include <Poco/URI.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "config/Application.h"
#include "config/DetailConfig.h"
#include "config/SettingsFileWriters.h"
#include "data/InitialProcessNotification.h"
#include "task/ApplicationImpl.h"
#include "task/tests/AgentFixture.h"
#include "twqz_test/TestManagementServer.h"

namespace {

using tw::netagent::Application;
using twqz_test::ScriptedReply;
using twqz_test::TestManagementServer;

std::string registered(const std::string& inner) { return "<?xml version=\"1.0\"?><Report>" + inner + "</Report>"; }

// Escapes & ; + < > on top of what Poco escapes by itself, so a reply's tags travel as %3C and
// %3E.
std::string encoded(const std::string& xml)
{
    std::string out;
    Poco::URI::encode(xml, "&;+<>", out);
    return out;
}

const std::string kAccepted = encoded(registered("<Command>RegisterPC</Command><Result>0</Result><Updated>2026-05-06 "
                                                 "07:08:09</Updated><Value><PCCode>PC-0042</PCCode></Value>"));

class PollingTest : public AgentFixture {
protected:
    // The callbacks set in runTicks hold this. app_ is declared before the counters and would
    // otherwise be destroyed after them, so the agent has to go here, while they still exist.
    ~PollingTest() override { app_.reset(); }

    // An initialised agent whose connection file names the server; runs `ticks` ticks (virtual time).
    void runTicks(unsigned int ticks, const char* pollingInterval = "180", bool withoutConnectionFile = false)
    {
        // The new agent is built before the assignment destroys an old one. Tests that call this
        // more than once reset app_ first, so that two agents never overlap on the shared
        // implementation.
        app_ = std::make_unique<Application>();
        app_->init();
        setQuietOptions();
        app_->setOption("RunWithoutConnectionFile", withoutConnectionFile ? "true" : "false");
        app_->setOption("PollingInterval", pollingInterval);
        app_->setOption("ConnectionFile", connectionFile_.c_str());
        app_->setOption("ConfigFile", configFile_.c_str());
        app_->setOption("ProxyFile", file("Proxy.xml").c_str());
        tw::netagent::task::MainPollingTask& task = tw::netagent::sharedImpl->pollingTask();
        // The exit comes at the start of the tick after the last, so the last one's server work is whole;
        // that tick's own exchange then sends nothing.
        task.setLocalWatch([this, ticks] {
            // With ticks = 3, calls 1 to 3 pass and the fourth asks for the exit, which leaves
            // watches_ at 4.
            if (++watches_ > ticks)
                tw::netagent::task::TaskBase::setWillExit(true);
        });
        task.setClientReport([this, ticks] {
            // A report in the extra, closing tick is not recorded, so reportTicks_ holds ticks
            // from 1 to `ticks` only.
            if (watches_ <= ticks)
                reportTicks_.push_back(watches_);
            return 0;
        });
        EXPECT_EQ(app_->run(false), 0);
        // Takes the closing tick off the count. A loop that ended earlier by itself keeps its
        // smaller count, which the unwritable-registration test relies on.
        if (watches_ > ticks)
            watches_ = ticks;
    }

    // ASSERT_TRUE leaves only this helper: when the write fails the test is marked as failed, but
    // its body goes on.
    void writeConnection(const TestManagementServer& server, const char* code = "CONN-7")
    {
        ASSERT_TRUE(
            tw::netagent::WriteConnectionFile(connectionFile_.c_str(), server.url("/api").c_str(), code, "Group", 3));
    }

    std::unique_ptr<Application> app_;
    // The base fixture is constructed before these members, so its file() can already be used
    // here.
    std::string connectionFile_ = file("Connection.xml");
    std::string configFile_ = file("config.xml");
    unsigned int watches_ = 0;
    std::vector<unsigned int> reportTicks_;
};

TEST_F(PollingTest, TheServerIsContactedOnTheFirstTickAndEveryIntervalAfter)
{
    TestManagementServer server;
    server.setDefaultReply({200, kAccepted});
    writeConnection(server);
    // With the default interval of 180 the contacts fall on ticks 1, 1 + 180 = 181 and 1 + 360 =
    // 361, so 361 is the shortest run that shows three of them. Tick 1 counts as a report because
    // the first report follows the registration within the same tick.
    runTicks(361);
    EXPECT_EQ(watches_, 361u);
    EXPECT_EQ(reportTicks_, (std::vector<unsigned int>{1, 181, 361}));
    EXPECT_EQ(server.requestCount(), 1u); // registered once, then reports

    // Intervals 0 and 1 both mean a contact on every tick. The config file stored by the first run
    // is still there for these agents.
    for (const char* interval : {"0", "1"}) {
        SCOPED_TRACE(interval);
        app_.reset();
        watches_ = 0;
        reportTicks_.clear();
        runTicks(4, interval);
        EXPECT_EQ(reportTicks_, (std::vector<unsigned int>{1, 2, 3, 4}));
    }
}

// No connection file is written here. An interval of 2 would make ticks 1, 3 and 5 contact ticks,
// so the empty report list shows that the reports are held back and not merely not yet due.
TEST_F(PollingTest, WithoutAConnectionFileOnlyTheLocalWatchRuns)
{
    int finished = 0;
    Application observerHost; // the same agent the test runs
    observerHost.addObserver(new CountingObserver(finished));
    runTicks(5, "2", true);
    EXPECT_EQ(watches_, 5u);
    EXPECT_TRUE(reportTicks_.empty());
    EXPECT_EQ(finished, 1);
    // Compares whole lines and counts them, so a message repeated on each tick would fail the
    // test.
    int lines = 0;
    for (const std::string& line : logLines())
        lines += line == "[Information]\t<Application> Run without Connection file." ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

TEST_F(PollingTest, TheRegistrationOnTheWire)
{
    TestManagementServer server;
    writeConnection(server);
    runTicks(1);
    ASSERT_EQ(server.requestCount(), 1u);
    const twqz_test::RecordedRequest request = server.requests()[0];
    EXPECT_EQ(request.target, "/api");
    const std::string prefix = "Command=RegisterPC&Param=";
    // This has to hold before substr below, which throws when the body is shorter than the prefix.
    ASSERT_EQ(request.body.compare(0, prefix.size(), prefix), 0);
    std::string xml;
    Poco::URI::decode(request.body.substr(prefix.size()), xml);
    // Values that depend on the machine may be anything, even empty, while the order of the
    // elements, the connection code and the versions are fixed. There is no place for a PCCode
    // element: a PC that was never registered must not send one.
    const std::regex shape("^<\\?xml version=\"1.0\"[^>]*\\?>\\s*<Report Version=\"1\">\\s*<PCInfo>\\s*"
                           "<Name>[^<]*</Name>\\s*<OSName>[^<]*</OSName>\\s*<OSVersion>[^<]*</OSVersion>\\s*"
                           "<ConnectionCode>CONN-7</ConnectionCode>\\s*<IPAddress>[^<]*</IPAddress>\\s*"
                           "<MACAddress>[^<]*</MACAddress>\\s*<TimezoneOffset>-?\\d+</TimezoneOffset>\\s*"
                           "<Language>[^<]*</Language>\\s*<ClientSoftware>1</ClientSoftware>\\s*"
                           "<ClientVersion>1.0.13.0</ClientVersion>\\s*<RizAzoruVersion>1.0.13.0</RizAzoruVersion>\\s*"
                           "</PCInfo>\\s*<Updated TimezoneOffset=\"-?\\d+\">\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"
                           "</Updated>\\s*</Report>\\s*$");
    EXPECT_TRUE(std::regex_search(xml, shape)) << xml;
}

TEST_F(PollingTest, APCRegisteredUnderAnotherConnectionCodeRegistersAgainWithItsPCCode)
{
    TestManagementServer server;
    writeConnection(server, "CONN-NEW");
    // The stored code CONN-OLD differs from CONN-NEW in the connection file. That difference alone
    // makes the agent register although it already has a PC code.
    write(configFile_,
          "<Config Version=\"1\"><PCCode>PC-OLD</PCCode><ConnectionCode>CONN-OLD</ConnectionCode></Config>");
    runTicks(1);
    ASSERT_EQ(server.requestCount(), 1u);
    std::string xml;
    Poco::URI::decode(server.requests()[0].body, xml);
    EXPECT_NE(xml.find("<ConnectionCode>CONN-NEW</ConnectionCode>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<PCCode>PC-OLD</PCCode>"), std::string::npos) << xml;
}

// The server's answer carries a PC code but no connection code, so the CONN-9 found in the stored
// file can only come from the connection file.
TEST_F(PollingTest, AcceptedRegistrationIsStoredWithTheConnectionFilesCode)
{
    TestManagementServer server;
    server.setDefaultReply({200, kAccepted});
    writeConnection(server, "CONN-9");
    runTicks(1);
    const std::string stored = read(configFile_);
    EXPECT_NE(stored.find("<Config"), std::string::npos) << stored;
    EXPECT_NE(stored.find("<PCCode>PC-0042</PCCode>"), std::string::npos);
    EXPECT_NE(stored.find("<ConnectionCode>CONN-9</ConnectionCode>"), std::string::npos);
    EXPECT_EQ(modeOf(configFile_), 0600u);
    const std::vector<std::string> lines = logLines();
    bool followed = false;
    // The two lines must be neighbours. Writing the bound as i + 1 < size keeps it right for an
    // empty log, where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        followed |=
            lines[i] == "[Information]\t<RegisterPC> Session succeed." && lines[i + 1] == "[Information]\t----------";
    EXPECT_TRUE(followed);
    EXPECT_TRUE(tw::netagent::sharedImpl->pollingTask().isRegistered());
}

TEST_F(PollingTest, RefusedRegistrationsStoreNothingAndAreTriedAgain)
{
    struct Case {
        ScriptedReply reply;
        const char* line;
    };
    // In order: an answer to another command, no result, an empty PC code, XML cut off in the
    // middle, an empty body, and an HTTP 500. The cut-off XML and the 500 end in the same message,
    // because neither yields a command name.
    const Case cases[] = {
        {{200, encoded(registered("<Command>ClientReport</Command><Result>0</Result><Updated>2026-05-06 "
                                  "07:08:09</Updated><Value><PCCode>P</PCCode></Value>"))},
         "[Error]\t<RegisterPC> Invalid command type received. <ClientReport>"},
        {{200, encoded(registered("<Command>RegisterPC</Command><Updated>2026-05-06 07:08:09</Updated>"
                                  "<Value><PCCode>P</PCCode></Value>"))},
         "[Error]\t<RegisterPC> Failed to register PC."},
        {{200, encoded(registered("<Command>RegisterPC</Command><Result>0</Result><Updated>2026-05-06 "
                                  "07:08:09</Updated><Value><PCCode></PCCode></Value>"))},
         "[Error]\t<RegisterPC> PC code is empty."},
        {{200, encoded("<Report><Command>RegisterPC</Comm")},
         "[Error]\t<RegisterPC> Invalid command type received. <>"},
        {{200, ""}, "[Error]\t<RegisterPC> Connection failed."},
        {{500, encoded("<Error>down</Error>")}, "[Error]\t<RegisterPC> Invalid command type received. <>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app_.reset();
        watches_ = 0;
        // A new server for each case starts its request count at 0, and the connection file is
        // rewritten to name it.
        TestManagementServer server;
        server.setDefaultReply(c.reply);
        writeConnection(server);
        runTicks(3, "2"); // polling ticks 1 and 3
        EXPECT_EQ(server.requestCount(), 2u);
        EXPECT_TRUE(logHas(c.line));
        EXPECT_FALSE(tw::netagent::sharedImpl->pollingTask().isRegistered());
        EXPECT_EQ(modeOf(configFile_), 0u);
        EXPECT_TRUE(reportTicks_.empty());
    }
}

TEST_F(PollingTest, AnUnwritableRegistrationEndsTheLoopOrTheServerWork)
{
    // The folder does not exist, so the server accepts the registration but the agent cannot store
    // it.
    configFile_ = file("missing-folder/config.xml");
    for (const bool withoutConnectionFile : {false, true}) {
        SCOPED_TRACE(withoutConnectionFile);
        app_.reset();
        watches_ = 0;
        TestManagementServer server;
        server.setDefaultReply({200, kAccepted});
        writeConnection(server);
        runTicks(3, "1", withoutConnectionFile);
        EXPECT_EQ(server.requestCount(), 1u);
        // Without the option the loop ends by itself in tick 1. With it the local watch goes on
        // for all 3 ticks, yet the server still sees one request although the interval of 1 makes
        // each tick a contact tick.
        EXPECT_EQ(watches_, withoutConnectionFile ? 3u : 1u);
        EXPECT_TRUE(logHas("[Error]\t<RegisterPC> Failed to execute command."));
        EXPECT_TRUE(reportTicks_.empty());
    }
}

} // namespace
