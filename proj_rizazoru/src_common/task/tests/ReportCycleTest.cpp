// The client-report cycle against the test management server: exchange order, locks, failures, the PC answer and
// the command sets.
#include <gtest/gtest.h>

#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/URI.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "config/Config.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "config/SettingsFileWriters.h"
#include "dxc/DxCtrl.h"
#include "task/ClientReportTask.h"
#include "task/tests/WatchFixture.h"
#include "twqz_test/TestManagementServer.h"

namespace {

using tw::netagent::config::DetailConfig;
using tw::netagent::task::ClientReportTask;
using twqz_test::ScriptedReply;
using twqz_test::TestManagementServer;
using namespace watch_test;

// The answer to a client report. The result is "0" for success, and a test passes another number
// to have the server refuse.
std::string report(const std::string& type, const std::string& value = "", const std::string& result = "0")
{
    return "<?xml version=\"1.0\"?><Report Version=\"1\" Type=\"" + type +
           "\"><Command>ClientReport</Command><Result>" + result +
           "</Result><Updated>2026-05-06 07:08:09</Updated><Value>" + value + "</Value></Report>";
}

// One command of a set, with an id made from its number, such as R6 for command 6. `extra` takes
// the data a command needs, such as kAsset for command 2.
std::string record(unsigned command, const std::string& extra = "")
{
    return "<Record><Command>" + std::to_string(command) + "</Command><RemoteIDCode>R" + std::to_string(command) +
           "</RemoteIDCode>" + extra + "</Record>";
}

// The defaults name the fixture's monitor. Passing another serial gives commands that do not
// belong to the monitor being reported, which the agent has to refuse.
std::string commands(const std::string& records, const std::string& serial = kSerial,
                     const std::string& product = kProduct)
{
    return "<RemoteCommand><MonitorSerial>" + serial + "</MonitorSerial><MonitorProduct>" + product +
           "</MonitorProduct>" + records + "</RemoteCommand>";
}

const std::string kAsset = "<AssetInfo Version=\"1\"><Asset1>desk 4</Asset1></AssetInfo>";

std::string decoded(const std::string& body)
{
    std::string out;
    Poco::URI::decode(body, out);
    return out;
}

// A second program holding a monitor's long lock until it goes.
class LongLockHolder {
public:
    // The lock must belong to another process to stand in the agent's way as a second program
    // would. The constructor returns only after the peer has answered "long", so the lock is held
    // from then on.
    LongLockHolder(const std::string& serial, const std::string& product)
    {
        process_ = std::make_unique<Poco::ProcessHandle>(
            Poco::Process::launch(DXLOCK_PEER_PATH, {}, &input_, &output_, nullptr));
        in_ = std::make_unique<Poco::PipeOutputStream>(input_);
        out_ = std::make_unique<Poco::PipeInputStream>(output_);
        EXPECT_EQ(say("init"), "00000000");
        EXPECT_EQ(say("long " + serial + " " + product), "00000000");
    }
    // Closing the peer's input ends its command stream. Waiting for the process then makes sure
    // the holder is gone before the test runs its next cycle.
    ~LongLockHolder()
    {
        in_->close();
        process_->wait();
    }
    // One line out, one line back. std::endl flushes the stream: without it the command could stay
    // in the buffer while getline waits for an answer that never comes.
    std::string say(const std::string& line)
    {
        *in_ << line << std::endl;
        std::string answer;
        std::getline(*out_, answer);
        return answer;
    }

private:
    // Named from the peer's side: input_ is what the peer reads, so this class writes to it, and
    // output_ is what it reads from.
    Poco::Pipe input_, output_;
    std::unique_ptr<Poco::ProcessHandle> process_;
    std::unique_ptr<Poco::PipeOutputStream> in_;
    std::unique_ptr<Poco::PipeInputStream> out_;
};

class ReportCycleTest : public WatchFixture {
protected:
    // Sets up the shared options and connection by hand, since no Application does it here. The
    // stored connection code is the same CONN-7 as in the connection file, so the PC counts as
    // registered under the current code.
    ReportCycleTest()
    {
        DetailConfig& options = DetailConfig::Inst();
        options.setOption("EnableMonitorManagement", "false");
        options.ConfigFile = {file("config.xml"), true};
        const std::string connection = file("Connection.xml");
        EXPECT_TRUE(
            tw::netagent::WriteConnectionFile(connection.c_str(), server_.url("/api").c_str(), "CONN-7", "Group", 3));
        EXPECT_TRUE(tw::netagent::config::Connection::Inst().load(connection));
        tw::netagent::config::Config::Inst().ConnectionCode = {"CONN-7", true};
        installWithCal(presetWorld());
    }

    // Multi-record monitors without CAL data cannot give their detail information.
    void installWithCal(const twqz_test::WorldBuilder& world)
    {
        // The world comes first, because storeCal looks up the monitor in it. A test that installs
        // a new world has to store the CAL data again.
        install(world);
        storeCal(calWith({standardMode("HLG")}));
    }

    // A run of a minute in world time, which stands still unless something waits.
    void startSelfCalibration() { ASSERT_EQ(DxCtrlSetSelfCalibrationState(kSerial, kProduct, 1), 0); }

    // What the cycle's requests were: their Type attributes, in order.
    std::vector<std::string> types() const
    {
        std::vector<std::string> out;
        static const std::regex type("<Report Version=\"1\" Type=\"([A-Za-z]*)\"");
        for (const auto& request : server_.requests()) {
            std::smatch m;
            const std::string body = decoded(request.body);
            out.push_back(std::regex_search(body, m, type) ? m[1].str() : "?");
        }
        return out;
    }
    // at() throws for a request that never came, which fails the test instead of reading past the
    // end.
    std::string body(std::size_t index) const { return decoded(server_.requests().at(index).body); }
    // Replies are used up in order, one for each request, so the order of the answer() calls in a
    // test is its script.
    void answer(const std::string& xml) { server_.queueReply({200, xml}); }

    TestManagementServer server_;
};

TEST_F(ReportCycleTest, TheCycleReportsThePCThenTheMonitorThenItsCommandSets)
{
    answer(report("PCInfo"));
    // Deliberately out of order: 6, 1, 5, 3, 2, 4. The order of the results therefore shows the
    // agent's own sorting and not the order of arrival.
    const std::string all = record(6) + record(1) + record(5) + record(3) + record(2, kAsset) + record(4);
    // Both sets get the same six records, so the two reports show which commands each set picks
    // for itself.
    answer(report("CommandSetA", commands(all)));
    answer(report("CommandSetB", commands(all)));
    answer(report("PCInfo"));
    ClientReportTask cycle;
    cycle.run();
    EXPECT_FALSE(cycle.isCancelled());
    EXPECT_EQ(types(), (std::vector<std::string>{"PCInfo", "DetailMonitorInfo", "CommandSetA", "CommandSetB"}));
    // Set B reports its results in priority order; the status command (4) reports nothing there.
    static const std::regex command("<Record>\\s*<Command>([0-9]+)</Command>");
    // The command numbers found in the request at `index`, in the order they were reported.
    const auto reported = [this](std::size_t index) {
        std::vector<std::string> numbers;
        const std::string text = body(index);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), command); it != std::sregex_iterator(); ++it)
            numbers.push_back((*it)[1].str());
        return numbers;
    };
    // Each set's results travel in its own report: set A's only the status command runs.
    EXPECT_EQ(reported(2), std::vector<std::string>{"4"});
    // Sent as 6, 1, 5, 3, 2, 4 and reported as 2, 3, 5, 1, 6, with the 4 left out.
    EXPECT_EQ(reported(3), (std::vector<std::string>{"2", "3", "5", "1", "6"}));
    EXPECT_TRUE(logHas("<MonitorInfo> RK120(12345678) Session succeed."));
}

TEST_F(ReportCycleTest, AMonitorUnderAnotherProgramsLongLockIsLeftForALaterCycle)
{
    // Each request gets the same plain PCInfo answer, so no command sets come into play and the
    // number of requests can be left open.
    server_.setDefaultReply({200, report("PCInfo")});
    ClientReportTask cycle;
    {
        // Lives only in this block. Its destructor ends the peer, so the second cycle finds the
        // monitor free.
        LongLockHolder holder(kSerial, kProduct);
        cycle.run();
        EXPECT_EQ(types(), (std::vector<std::string>{"PCInfo"}));
        EXPECT_TRUE(logHas("[Warning]\tRK120(12345678) Lock failed."));
        // Not a failure: the next cycle is a simple one, had the monitor been there.
        EXPECT_FALSE(cycle.detail.value);
        EXPECT_EQ(cycle.failedCycles.value, 0u);
        // The skipped monitor left the next cycle a simple one. Setting detail again makes that
        // cycle send DetailMonitorInfo, as checked below.
        cycle.detail = {true, true};
    }
    cycle.run();
    // The list covers both cycles: the first entry is from the locked one, the other two are from
    // the free one.
    EXPECT_EQ(types(), (std::vector<std::string>{"PCInfo", "PCInfo", "DetailMonitorInfo"}));
}

TEST_F(ReportCycleTest, ABusyOrSwitchedOffMonitorIsNotReportedAndKeepsTheCyclesDetailed)
{
    struct Case {
        const char* what;
        // Chooses how the monitor is made unavailable: "Power" switches it off, and anything else
        // starts a self-calibration.
        const char* family;
        const char* line;
    };
    const Case cases[] = {
        {"self-calibration running", "SelfCalibrationState",
         "[Information]\t<ClientReport> RK120(12345678) SelfCalibration is running."},
        {"power off", "Power", "[Information]\t<ClientReport> RK120(12345678) Power is off."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case undoes the last one, so a running calibration does not carry
        // over into the power case.
        installWithCal(presetWorld());
        if (std::string(c.family) == "Power")
            monitor().setNumber("Power", 0);
        else
            startSelfCalibration();
        server_.setDefaultReply({200, report("PCInfo")});
        ClientReportTask cycle;
        std::vector<bool> details;
        for (int i = 0; i < 6; ++i) {
            // Taken before run(), because the cycle changes the flag for the one after it. Entry i
            // therefore tells what cycle i was, not what it led to.
            details.push_back(cycle.detail.value);
            cycle.run();
        }
        // Failing every time: four detail cycles, a simple one, then detail again.
        EXPECT_EQ(details, (std::vector<bool>{true, true, true, true, false, true}));
        EXPECT_TRUE(logHas(c.line));
        // Covers the requests of all cases so far. An unavailable monitor is logged, but no
        // monitor report is sent for it.
        for (const std::string& type : types())
            EXPECT_EQ(type, "PCInfo");
    }
}

TEST_F(ReportCycleTest, TheFirstCycleSendsDetailAndSetsTheMonitorsClockThenCyclesAreSimple)
{
    server_.setDefaultReply({200, report("PCInfo")});
    twqz_test::SimJournal journal = sim_.journal();
    journal.start();
    ClientReportTask cycle;
    cycle.run();
    cycle.run();
    EXPECT_EQ(types(), (std::vector<std::string>{"PCInfo", "DetailMonitorInfo", "PCInfo", "SimpleMonitorInfo"}));
    // Two cycles but one call: the clock is set along with the detail information and left alone
    // in the simple cycle.
    EXPECT_EQ(journal.count("DxCtrlSetSelfCalibrationClockTime"), 1);
}

TEST_F(ReportCycleTest, ThePCAnswerSetsTheIntervalOrEndsTheRegistration)
{
    // One answer to the PC report and its effect on the interval, the config file and the cycle.
    // `deleted` also stands for a status of 1.
    struct Case {
        const char* what;
        const char* result;
        const char* value;
        const char* special; // the configured special code
        unsigned interval;
        bool deleted, cancelled;
        const char* line;
    };
    // The configured connection code is conn-7x in each row. A refusal deletes the config only
    // when the special code is the same. With another code, or none, the file stays and the cycle
    // is cancelled instead.
    const Case cases[] = {
        {"interval 600", "0", "<PCInfo><PollingInterval>600</PollingInterval></PCInfo>", "", 600, false, false,
         "<PCInfo> Session succeed."},
        {"interval 0 ignored", "0", "<PCInfo><PollingInterval>0</PollingInterval></PCInfo>", "", 180, false, false,
         "<PCInfo> Session succeed."},
        {"refused under the special code", "2147483653", "", "conn-7x", 180, true, false,
         "[Warning]\t<PCInfoTask> Config is deleted."},
        {"refused under another code", "2147483653", "", "otherxx", 180, false, true,
         "[Error]\t<PCInfoTask> Failed to execute command."},
        {"refused with no special code set", "2147483653", "", "", 180, false, true,
         "[Error]\t<ClientReport> PCInfo Session failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetailConfig& options = DetailConfig::Inst();
        // The options are shared and outlive a row, so the interval goes back to 180 each time.
        // Otherwise the 600 from the first row would still be there when the second checks that 0
        // is ignored.
        options.PollingInterval = {180u, true};
        options.SpecialConnectionCode = {c.special, true};
        tw::netagent::config::Config::Inst().ConnectionCode = {"conn-7x", true};
        // Written anew for each row, because a row may delete it and the next one has to start
        // with a file.
        write(file("config.xml"), "<Config/>");
        answer(report("PCInfo", c.value, c.result));
        ClientReportTask cycle;
        cycle.run();
        EXPECT_EQ(options.PollingInterval.value, c.interval);
        EXPECT_EQ(!exists(file("config.xml")), c.deleted);
        EXPECT_EQ(cycle.status.value, c.deleted ? 1 : 0);
        // Deleting the registration is not a cancellation: in that row the status is 1 and
        // isCancelled() stays false.
        EXPECT_EQ(cycle.isCancelled(), c.cancelled);
        EXPECT_TRUE(logHas(c.line));
    }
    // The deletion names the file it removed.
    EXPECT_TRUE(logHas("Config is deleted. (" + file("config.xml") + ")"));
}

TEST_F(ReportCycleTest, AnUploadWithoutCalDataSaysSoInTheSetBReport)
{
    // A single-record monitor without CAL data reads as empty.
    install(presetWorld("RK121", "22222222", "1"));
    answer(report("PCInfo"));
    // Names the monitor installed above. The default arguments would address the fixture's usual
    // monitor, which is not in this world.
    answer(report("CommandSetB", commands(record(3), "22222222", "RK121")));
    answer(report("PCInfo"));
    ClientReportTask cycle;
    cycle.run();
    ASSERT_EQ(types(), (std::vector<std::string>{"PCInfo", "DetailMonitorInfo", "CommandSetB"}));
    const std::string setB = body(2);
    // The command fails but the report still goes out, with the failure and its detail inside the
    // record, so the server learns of it.
    EXPECT_NE(setB.find("<CommandResult>1073741830</CommandResult>"), std::string::npos) << setB;
    EXPECT_NE(setB.find("<Information Type=\"TWNetError\">70030</Information>"), std::string::npos) << setB;
}

TEST_F(ReportCycleTest, ASetBReportThatDoesNotGetThroughCancelsTheSetsCommands)
{
    twqz_test::SimJournal journal = sim_.journal();
    answer(report("PCInfo"));
    // Both commands are run before the set's report is sent, so there are two to cancel when that
    // report fails.
    answer(report("CommandSetB", commands(record(5) + record(2, kAsset))));
    // The answer to the set B report. It is well formed and has result 0 but names another
    // command, and that is enough for the report to count as not delivered.
    answer("<?xml version=\"1.0\"?><Report><Command>RegisterPC</Command><Result>0</Result></Report>");
    journal.start();
    ClientReportTask cycle;
    cycle.run();
    EXPECT_TRUE(logHas("[Error]\t<CommandSetBTask> Invalid command type received. <RegisterPC>"));
    // The failure climbs one level at a time, from the set B task through the monitor's task to
    // the client report, and each level logs its own line.
    EXPECT_TRUE(logHas("[Error]\t<MonitorInfoTask> Failed to run task. <CommandSetBTask>"));
    EXPECT_TRUE(logHas("[Error]\t<ClientReport> RK120(12345678) Session failed."));
    // Both commands went through the cancel executor on the monitor, each under the self-calibration lock
    // (the pre-process took it once before).
    EXPECT_EQ(logWith("<Cancel> RK120(12345678) Command succeed.").size(), 2u);
    // One lock from the pre-process and one for each of the two cancelled commands make 1 + 2 = 3.
    // Equal counts show that each lock was given back.
    EXPECT_EQ(journal.count("DxCtrlLockSelfCalibration"), 3);
    EXPECT_EQ(journal.count("DxCtrlUnlockSelfCalibration"), 3);
    // The failed monitor makes the next cycle a detailed one again.
    EXPECT_TRUE(cycle.detail.value);
}

TEST_F(ReportCycleTest, ASetAAnswerTypedSetBWithoutCommandsFailsTheMonitor)
{
    answer(report("PCInfo"));
    answer(report("CommandSetA", commands(record(4))));
    // Answers the set A report with the type CommandSetB but an empty value, so there is nothing
    // to run.
    answer(report("CommandSetB"));
    ClientReportTask cycle;
    cycle.run();
    // There is no CommandSetB request at the end: without commands the task fails before it has
    // any results to send.
    EXPECT_EQ(types(), (std::vector<std::string>{"PCInfo", "DetailMonitorInfo", "CommandSetA"}));
    EXPECT_TRUE(logHas("[Error]\t<CommandSetBTask> No command contains in response."));
    // Set B was started from within set A, so the failure passes through the set A task before it
    // reaches the monitor's task.
    EXPECT_TRUE(logHas("[Error]\t<CommandSetATask> Failed to run task. <CommandSetBTask>"));
    EXPECT_TRUE(logHas("[Error]\t<MonitorInfoTask> Failed to run task. <CommandSetATask>"));
    // Unlike a monitor that is merely locked by another program, this counts as a failed cycle.
    EXPECT_EQ(cycle.failedCycles.value, 1u);
}

TEST_F(ReportCycleTest, ACommandNamingAnotherMonitorIsRefusedAndNeverRun)
{
    answer(report("PCInfo"));
    // The product is right and only the serial differs, so the refusal has to come from comparing
    // serials.
    answer(report("CommandSetB", commands(record(2, "<AssetInfo Version=\"1\"><Asset1>desk</Asset1></AssetInfo>"),
                                          "99999999", kProduct)));
    answer(report("PCInfo"));
    ClientReportTask cycle;
    cycle.run();
    ASSERT_EQ(types(), (std::vector<std::string>{"PCInfo", "DetailMonitorInfo", "CommandSetB"}));
    const std::string setB = body(2);
    // The report is about the locked monitor, and the command's result is a failure.
    EXPECT_NE(setB.find("<MonitorSerial>12345678</MonitorSerial>"), std::string::npos) << setB;
    EXPECT_NE(setB.find("<CommandResult>1073741825</CommandResult>"), std::string::npos) << setB;
    // The log names the serial from the command, while the report names the monitor the agent was
    // working on.
    EXPECT_TRUE(logHas("RK120(99999999) Command refused"));
}

// The counterpart of the test in which both commands are cancelled: the report fails in the same
// way, but the command was meant for another monitor.
TEST_F(ReportCycleTest, ACommandForAnotherMonitorIsNotCancelledWhenTheReportFails)
{
    twqz_test::SimJournal journal = sim_.journal();
    answer(report("PCInfo"));
    answer(report("CommandSetB", commands(record(5), "99999999", kProduct)));
    answer("<?xml version=\"1.0\"?><Report><Command>RegisterPC</Command><Result>0</Result></Report>");
    journal.start();
    ClientReportTask cycle;
    cycle.run();
    EXPECT_TRUE(logHas("[Error]\t<CommandSetBTask> Invalid command type received. <RegisterPC>"));
    EXPECT_TRUE(logWith("<Cancel>").empty());
    // Command 5 would take this lock in the pre-process and again when cancelled. A count of 0
    // shows that a command for another monitor gets to neither.
    EXPECT_EQ(journal.count("DxCtrlLockSelfCalibration"), 0);
}

} // namespace
