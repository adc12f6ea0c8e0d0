// The pre-process, cancel, status and post-process executors on a simulated RK122, with the V5 controller or a scripted
// one.
#include <gtest/gtest.h>

#include <Poco/File.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ProfileFiles.h"
#include "api/CancelCommand.h"
#include "api/PostProcessCommand.h"
#include "api/PreProcessCommand.h"
#include "api/SelfCalibrationStatusCommand.h"
#include "config/DetailConfig.h"
#include "data/ResultCodes.h"
#include "device/DeviceResultCodes.h"
#include "dxc/DxcResultCodes.h"
#include "sim/MonitorState.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "tests/ExecutorFixture.h"
#include "tests/SelfCalibrationV5Commands.h"
#include "testworld/WorldBuilder.h"

using namespace executor_test;
using tw::netagent::api::CancelCommand;
using tw::netagent::api::ClientReportCommand;
using tw::netagent::api::PostProcessCommand;
using tw::netagent::api::PreProcessCommand;
using tw::netagent::api::SelfCalibrationStatusCommand;
using Type = tw::netagent::data::RemoteCommand::Type;
namespace rc = tw::netagent;

namespace {

// A failure code no layer names: it can only be reported if passed on as it came.
constexpr std::int32_t kStepFailure = DXC_E_FAILURE | 0x4;
// The information entries print codes as unsigned decimals, so the signed code is cast first; a
// negative one would otherwise print with a minus sign and never match.
const std::string kStepFailureText = std::to_string(static_cast<std::uint32_t>(kStepFailure));

// Tells whether an operation was recorded at all, whatever its position. Tests that depend on the
// order of steps compare the whole calls list instead.
bool called(const ScriptedControl::Script& s, const std::string& operation)
{
    return std::find(s.calls.begin(), s.calls.end(), operation) != s.calls.end();
}

} // namespace

// Each test fills command_, runs an executor on it and compares three things: the returned request
// record, the journal of library calls, and the state left in the simulated monitor. A test that
// calls scripted() chooses the outcome of the controller's steps through the script; one that does
// not runs the V5 controller.
class SelfCalibrationCommandsTest : public ExecutorTest {
public:
    // DetailConfig is one shared instance, and some tests point its ProfileDirectory at a private
    // folder. Resetting it here keeps that folder out of the tests that follow.
    void TearDown() override
    {
        rc::config::DetailConfig::Inst().reset();
        ExecutorTest::TearDown();
    }

    // Reads the lock from the simulated monitor itself rather than through the controller, so it
    // also shows a lock the code under test does not own. 0 means released.
    double lockValue() { return world_.sim().world()->monitor(kSerial)->getNumber("SelfCalibrationLock"); }
};

// The start belongs to the after step and needs three things together: a G5 kind of controller, a
// ReflectTiming of 1 and a pre-process step that succeeded.
TEST_F(SelfCalibrationCommandsTest, PreProcessStartsTheSelfCalibrationAfterTheReportOnlyWhereAsked)
{
    struct Case {
        const char* kind;
        unsigned reflectTiming;
        int preProcess;
        int starts;
    };
    // The first three rows meet every condition and start once. Each later row breaks one: the V5
    // kind, a timing of 0, a timing of 2, and a failed step.
    const Case cases[] = {
        {"SelfCalibrationG5", 1, 0, 1},
        {"SelfCalibrationG5Plus", 1, 0, 1},
        {"SelfCalibrationG5PlusFlat", 1, 0, 1},
        {"SelfCalibrationSelfV5", 1, 0, 0},
        {"SelfCalibrationG5Plus", 0, 0, 0},
        {"SelfCalibrationG5Plus", 2, 0, 0},
        {"SelfCalibrationG5Plus", 1, kStepFailure, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " timing " + std::to_string(c.reflectTiming) + " result " +
                     std::to_string(c.preProcess));
        // A new world for each row starts with an empty journal; otherwise the starts of earlier
        // rows would add up and the exact counts would not hold.
        install(twqz_test::WorldBuilder::standard());
        auto script = scripted();
        script->kind = c.kind;
        script->preProcess = c.preProcess;
        // command() hands back the fixture's command_, so this setting is in the object the
        // executor gets below.
        command(Type::PreProcess).ReflectTiming = {c.reflectTiming, true};
        PreProcessCommand executor(&response_, &command_);
        ASSERT_TRUE(executor.execute());
        EXPECT_EQ(selfCalibrationStarts(world_.journal()), 0) << "nothing starts before the report";
        // The task hands the record to its report before it runs the after step.
        const auto record = executor.takeRequest();
        // The record has already left the executor, so the after step must not rely on it. It
        // returns true even where nothing is started, the failed step included.
        EXPECT_TRUE(executor.executeAfter());
        EXPECT_EQ(selfCalibrationStarts(world_.journal()), c.starts);
    }
}

// No script is installed here, so the calls in the journal come from the V5 controller itself.
TEST_F(SelfCalibrationCommandsTest, PreProcessOnTheV5ControllerPreparesAndLeavesTheStartToTheMonitor)
{
    auto c = device_test::v5::command({device_test::v5::entry("Calibration", 0, 1, true)});
    c.serial = {kSerial, true};
    c.product = {kProduct, true};
    c.Command = {5u, true};
    // The same timing of 1 that makes a G5 kind start at once; on this controller it must not lead
    // to a start.
    c.ReflectTiming = {1u, true};
    PreProcessCommand executor(&response_, &c);
    ASSERT_TRUE(executor.execute());
    EXPECT_EQ(executor.request()->CommandResult.value, rc::ResultSucceeded);
    EXPECT_TRUE(executor.executeAfter());
    EXPECT_EQ(selfCalibrationStarts(world_.journal()), 0);
    // The clock time is set before the lock is taken, and the lock is given back after it.
    EXPECT_TRUE(world_.journal().inOrder(
        {"DxCtrlSetSelfCalibrationClockTime", "DxCtrlLockSelfCalibration", "DxCtrlUnlockSelfCalibration"}));
    EXPECT_EQ(lockValue(), 0) << "released";
}

// An agent code alone is passed on as information and leaves the command a success; a failed step
// is what turns the result.
TEST_F(SelfCalibrationCommandsTest, PreProcessReportsTheAgentCodeAfterTheFailure)
{
    struct Case {
        int preProcess;
        unsigned agentError;
        unsigned result;
        std::vector<std::string> information;
    };
    // The entries are compared in order: with both codes present, DxError comes before TWNetError.
    // The cancel command lists them the other way round.
    const Case cases[] = {
        {0, 70001, rc::ResultSucceeded, {"TWNetError=70001"}},
        {kStepFailure, 70001, rc::ResultMonitorControlFailed, {"DxError=" + kStepFailureText, "TWNetError=70001"}},
    };
    for (const Case& c : cases) {
        auto script = scripted();
        script->preProcess = c.preProcess;
        script->preProcessAgentError = c.agentError;
        const auto r = runExecutor<PreProcessCommand>(response_, command(Type::PreProcess));
        EXPECT_EQ(r.CommandResult.value, c.result);
        EXPECT_EQ(information(r), c.information);
    }
}

// All three executors that take the lock have to give up at once when it is refused: no step on
// the monitor, and no unlock of a lock they never got.
TEST_F(SelfCalibrationCommandsTest, ARefusedLockIsReportedAndNeverReleased)
{
    struct Case {
        const char* name;
        unsigned number;
        // The executor type is a template argument and cannot be stored in a table, so each row
        // wraps its own call. The fixture is passed in to give the wrapper access to the command
        // and response of the current run.
        std::function<rc::data::RemoteCommand::Request(SelfCalibrationCommandsTest&)> run;
        const char* operation;
    };
    const Case cases[] = {
        {"pre-process", Type::PreProcess,
         [](auto& t) { return runExecutor<PreProcessCommand>(t.response_, t.command_); }, "executePreProcess"},
        {"cancel", Type::Cancel, [](auto& t) { return runExecutor<CancelCommand>(t.response_, t.command_); },
         "executeCancelProcess"},
        {"post-process", Type::PostProcess,
         [](auto& t) { return runExecutor<PostProcessCommand>(t.response_, t.command_); }, "executePostProcess"},
    };
    const std::int32_t refused = DXC_E_FAILURE | 0x9; // a refusal code the library does not name
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault hits the first lock call in this world, which is the one the executor makes.
        install(twqz_test::WorldBuilder::standard().fault("DxCtrlLockSelfCalibration", 1, refused));
        // Someone else holds the lock; releasing it would take it from them.
        world_.sim().world()->monitor(kSerial)->setNumber("SelfCalibrationLock", 2);
        auto script = scripted();
        // Sets up command_ for the row's type; the row's function reads it from there.
        command(c.number);
        const auto r = c.run(*this);
        EXPECT_EQ(r.CommandResult.value, rc::ResultMonitorControlFailed);
        EXPECT_EQ(information(r),
                  std::vector<std::string>{"DxError=" + std::to_string(static_cast<std::uint32_t>(refused))});
        // Three views of the same rule: no unlock call was made, the other holder's value of 2 is
        // still there, and the step behind the lock never ran.
        EXPECT_EQ(world_.journal().count("DxCtrlUnlockSelfCalibration"), 0);
        EXPECT_EQ(lockValue(), 2);
        EXPECT_FALSE(called(*script, c.operation));
    }
}

// The agent code decides the result of a cancel as long as the step itself succeeds.
TEST_F(SelfCalibrationCommandsTest, CancelMapsTheAgentCodes)
{
    struct Case {
        unsigned agentError;
        int cancel;
        unsigned result;
        std::vector<std::string> information;
    };
    // 70004 and 70002 each have a result of their own, while 70001 is still a success, although
    // all three are reported. Without a code nothing is listed. In the last row the failed step
    // outranks 70004, which would otherwise give ResultCancelNotPossible, and both codes are
    // listed.
    const Case cases[] = {
        {70004, 0, rc::ResultCancelNotPossible, {"TWNetError=70004"}},
        {70002, 0, rc::ResultSelfCalibrationCanceled, {"TWNetError=70002"}},
        {70001, 0, rc::ResultSucceeded, {"TWNetError=70001"}},
        {0, 0, rc::ResultSucceeded, {}},
        {70004, kStepFailure, rc::ResultMonitorControlFailed, {"TWNetError=70004", "DxError=" + kStepFailureText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agentError);
        auto script = scripted();
        script->cancel = c.cancel;
        script->cancelAgentError = c.agentError;
        const auto r = runExecutor<CancelCommand>(response_, command(Type::Cancel));
        EXPECT_EQ(r.CommandResult.value, c.result);
        EXPECT_EQ(information(r), c.information);
        // The lock is released exactly once on every path, the failed step included.
        EXPECT_EQ(world_.journal().count("DxCtrlUnlockSelfCalibration"), 1);
        // The world is kept from row to row, so the journal is restarted to let the next count
        // begin at zero.
        world_.journal().start();
    }
}

// A cancel changes the stored record in place: it reads the CAL data, turns the schedule off and
// writes the rest back.
TEST_F(SelfCalibrationCommandsTest, CancelTurnsTheStoredScheduleOffAndKeepsTheRest)
{
    storeCal(sampleCal());
    // The returned script is not needed, since its steps succeed unless told otherwise; the call
    // just replaces the V5 controller.
    scripted();
    NotificationCount posted;
    const auto r = runExecutor<CancelCommand>(response_, command(Type::Cancel));
    EXPECT_EQ(r.CommandResult.value, rc::ResultSucceeded);
    EXPECT_EQ(posted.count(), 1);
    tw::MonitorInfo now;
    // The record is read back from the monitor and parsed again, so the test also covers that what
    // was written is readable.
    ASSERT_TRUE(now.parseXMLString(calText()));
    // The schedule is off in two places, the standard-mode flag and the Timing text, and both have
    // to change.
    EXPECT_EQ(now.MonitorConfiguration.value.StandardModeCalibration.value, 0u);
    EXPECT_EQ(now.MonitorConfiguration.value.SelfCalibrationSchedule.value.Timing.value, "Off");
    // These values come from the sample record. A command that wrote a new record instead of
    // editing the old one would lose them.
    EXPECT_EQ(now.UUID.value, "uuid-1");
    EXPECT_EQ(now.AssetInfo.value.Asset8.value, "A8");
}

TEST_F(SelfCalibrationCommandsTest, CancelWithoutOrWithBrokenCalDataWritesNothing)
{
    struct Case {
        const char* cal;
        unsigned result;
    };
    // Having no CAL data is normal and leaves the cancel a success. Data that is there but cannot
    // be parsed is a failure, and must not be overwritten.
    const Case cases[] = {{"", rc::ResultSucceeded}, {"<MonitorInfo><UUID>", rc::ResultMonitorControlFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cal);
        install(twqz_test::WorldBuilder::standard());
        // The row with an empty text relies on the new world holding no CAL data, which the last
        // check of the loop confirms.
        if (*c.cal) {
            ASSERT_FALSE(rc::device::IsDeviceFailure(control()->setCALDataString(c.cal)));
        }
        auto script = scripted();
        NotificationCount posted;
        // Storing the broken text above is itself a write, so the journal restarts here to count
        // just what the command does.
        world_.journal().start();
        const auto r = runExecutor<CancelCommand>(response_, command(Type::Cancel));
        EXPECT_EQ(r.CommandResult.value, c.result);
        EXPECT_TRUE(called(*script, "executeCancelProcess")) << "the monitor is cancelled all the same";
        EXPECT_EQ(world_.journal().count("DxCtrlFSSetCalDataData"), 0);
        EXPECT_EQ(posted.count(), 0);
        EXPECT_EQ(calText(), c.cal);
    }
}

// Without the V5 feature the status comes from the standard-mode query, and there is no result
// data to attach. A failed calibration is then followed by a cancel.
TEST_F(SelfCalibrationCommandsTest, StatusWithoutV5UsesTheStandardModeStatusAndCancelsOnAnError)
{
    struct Case {
        unsigned error;
        std::vector<std::string> information;
    };
    // A calibration error of 0 adds no entry of its own; the agent code is listed either way, and
    // first.
    const Case cases[] = {{5, {"TWNetError=70005", "SelfCalibrationError=5"}}, {0, {"TWNetError=70005"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        twqz_test::WorldBuilder world = twqz_test::WorldBuilder::standard();
        // The choice of query follows the model's features, so the feature is removed before the
        // world is installed.
        world.modelOf(kProduct).removeFeatures("SelfCalibrationV5");
        install(world);
        auto script = scripted();
        script->statusResult = rc::ResultSelfCalibrationFailed;
        script->statusError = c.error;
        script->statusAgentError = 70005;
        SelfCalibrationStatusCommand executor(&response_, &command(Type::SelfCalibrationStatus));
        ASSERT_TRUE(executor.execute());
        const auto& r = *executor.request();
        EXPECT_EQ(r.CommandResult.value, rc::ResultSelfCalibrationFailed);
        EXPECT_EQ(information(r), c.information);
        EXPECT_FALSE(r.selfCalibrationResult.present);
        // The whole list is compared, which fixes the order of the steps and also rules out a
        // query for result data.
        EXPECT_EQ(script->calls,
                  (std::vector<std::string>{"getStandardModeSelfCalibrationStatus", "executeCancelProcess"}));
        EXPECT_EQ(logLines("<SelfCalibrationStatus> "),
                  std::vector<std::string>{"<SelfCalibrationStatus> RK122(10000001) SelfCalibration error."});
        EXPECT_EQ(logLines("<Cancel> ").size(), 1u) << "the cancel ran";
        // The log is shared by the rows, and each row expects exactly one line per tag, so the
        // lines of this one are dropped.
        freshLog();
    }
}

// With V5 the record also carries the calibration's result. The agent code is left unset, so the
// calibration error is the only entry.
TEST_F(SelfCalibrationCommandsTest, StatusWithV5AttachesTheResultOnAnError)
{
    auto script = scripted();
    script->statusResult = rc::ResultSelfCalibrationFailed;
    script->statusError = 3;
    SelfCalibrationStatusCommand executor(&response_, &command(Type::SelfCalibrationStatus));
    ASSERT_TRUE(executor.execute());
    const auto& r = *executor.request();
    EXPECT_EQ(r.CommandResult.value, rc::ResultSelfCalibrationFailed);
    EXPECT_EQ(information(r), std::vector<std::string>{"SelfCalibrationError=3"});
    EXPECT_TRUE(r.selfCalibrationResult.present);
    // The result data is fetched before the cancel runs; the full list pins that order.
    EXPECT_EQ(script->calls, (std::vector<std::string>{"getSelfCalibrationStatus", "getSelfCalibrationResultData",
                                                       "executeCancelProcess"}));
}

// A status other than a failed calibration is passed through as the command's result, with a log
// line to match.
TEST_F(SelfCalibrationCommandsTest, StatusLinesFollowTheStatusAndAFailedQueryIsAFailure)
{
    struct Case {
        rc::ResultCode status;
        int query;
        unsigned result;
        std::vector<std::string> information;
        std::string line;
    };
    // In the last row the status says succeeded but the query for it failed; the failure wins, so
    // a status that was not properly obtained is never reported as a success.
    const Case cases[] = {
        {rc::ResultSucceeded, 0, rc::ResultSucceeded, {}, "SelfCalibration is executed."},
        {rc::ResultSelfCalibrationCanceled, 0, rc::ResultSelfCalibrationCanceled, {}, "SelfCalibration is canceled."},
        {rc::ResultSelfCalibrationNotExecuted,
         0,
         rc::ResultSelfCalibrationNotExecuted,
         {},
         "SelfCalibration is not executed yet."},
        {rc::ResultSucceeded,
         kStepFailure,
         rc::ResultMonitorControlFailed,
         {"DxError=" + kStepFailureText},
         "Command failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        freshLog();
        auto script = scripted();
        script->statusResult = c.status;
        script->status = c.query;
        const auto r = runExecutor<SelfCalibrationStatusCommand>(response_, command(Type::SelfCalibrationStatus));
        EXPECT_EQ(r.CommandResult.value, c.result);
        EXPECT_EQ(information(r), c.information);
        EXPECT_EQ(logLines("<SelfCalibrationStatus> "),
                  std::vector<std::string>{"<SelfCalibrationStatus> RK122(10000001) " + c.line});
        // No row may cancel, not even the one with the failed query: the cancel belongs to a
        // calibration that reported failure.
        EXPECT_FALSE(called(*script, "executeCancelProcess"));
    }
}

// Prepares one complete post-process: a stored CAL record, a scripted result for mode 0 with its
// profile data, and a command whose mode 0 is called "Studio". Tests change a single part of this
// and run command_ as it is.
class PostProcessTest : public SelfCalibrationCommandsTest {
public:
    void SetUp() override
    {
        // The base set-up has to come first, as the lines below already use the simulated world it
        // provides.
        SelfCalibrationCommandsTest::SetUp();
        profiles_ = device_test::privateProfileFolders(world_.sim());
        rc::config::DetailConfig::Inst().ProfileDirectory = {profiles_, true};
        storeCal(sampleCal());
        script_ = scripted();
        tw::CalibrationModeResultObject result;
        // The same index 0 is given to the mode in the command below, so the result and the mode
        // describe the same slot.
        result.Index = {0u, true};
        result.ProfileData = {twcommon_test::completeData(), true};
        script_->results.items = {{result}, true};
        // Comes before the fields below, which are added to the command_ it prepares.
        command(Type::PostProcess);
        tw::ColorModeSettingsObject mode;
        mode.Type = {"Calibration", true};
        mode.Index = {0u, true};
        mode.Name = {"Studio", true};
        mode.Availability = {1u, true};
        mode.ProfilePolicy = {twcommon_test::policy(), true};
        command_.MonitorConfiguration.value.ColorModeSettings.value.items = {{mode}, true};
        command_.MonitorConfiguration.value.ColorModeSettings.present = true;
        // Serves as a marker: finding this 2 in the CAL data later shows that the command's
        // configuration was stored.
        command_.MonitorConfiguration.value.KeyLock = {2u, true};
        command_.MonitorConfiguration.present = true;
    }

    // The file name is made of the product, the serial in brackets and the name of the mode, so it
    // depends on the "Studio" set above.
    std::string modeProfile() const { return profiles_ + "/RK122(10000001)_TW_Studio.icc"; }

    std::string profiles_;
    std::shared_ptr<ScriptedControl::Script> script_;
};

TEST_F(PostProcessTest, SuccessWaitsThenStoresTheResultsAndMakesTheProfiles)
{
    NotificationCount posted;
    const auto r = runExecutor<PostProcessCommand>(response_, command_);
    EXPECT_EQ(r.CommandResult.value, rc::ResultSucceeded);
    EXPECT_TRUE(information(r).empty());
    const std::vector<double> waits = world_.sim().takeWaits();
    // Must be a fatal check, because front() on an empty vector is undefined. The waits are those
    // of the simulated world; the test does not sleep.
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), PostProcessCommand::kSettleWaitMs);
    EXPECT_EQ(posted.count(), 1);
    tw::MonitorInfo now;
    ASSERT_TRUE(now.parseXMLString(calText()));
    // The stored record is put together from three sources: the configuration from the command,
    // the mode results from the controller, and the UUID and sensor serial from the record that
    // was there before.
    EXPECT_EQ(now.MonitorConfiguration.value.KeyLock.value, 2u) << "the server's configuration";
    ASSERT_EQ(now.CalibrationModeResult.value.items.value.size(), 1u);
    EXPECT_TRUE(now.CalibrationModeResult.value.items.value[0].ProfileData.present);
    EXPECT_EQ(now.UUID.value, "uuid-1");
    EXPECT_EQ(now.CorrelationInfo.value.ReferenceSensorSerial.value, "REF-7");
    EXPECT_TRUE(Poco::File(modeProfile()).exists());
    // The monitor's own post-process step runs before the results are asked for.
    EXPECT_EQ(script_->calls, (std::vector<std::string>{"executePostProcess", "getCalibrationModeResult"}));
}

// Whichever step fails, the CAL data, the notifications and the profile folder have to look as if
// the command had never run, and the lock has to be free again.
TEST_F(PostProcessTest, AFailureBeforeTheCalDataIsWrittenLeavesEverythingAsItWas)
{
    struct Case {
        const char* name;
        // Returns void because the ASSERT macros need that of the function they stand in; a failed
        // one leaves just this function, not the test.
        std::function<void(PostProcessTest&)> arrange;
        std::vector<std::string> information;
    };
    // Where the mode results fail with an agent code, TWNetError is listed before DxError.
    // Unparsable CAL data has no library code of its own and is reported as kDeviceFailure.
    const Case cases[] = {
        {"calibration-mode result",
         [](PostProcessTest& t) {
             t.script_->calibrationModeResult = kStepFailure;
             t.script_->calibrationModeAgentError = 70005;
         },
         {"TWNetError=70005", "DxError=" + kStepFailureText}},
        {"post-process",
         [](PostProcessTest& t) { t.script_->postProcess = kStepFailure; },
         {"DxError=" + kStepFailureText}},
        {"broken CAL data",
         [](PostProcessTest& t) {
             ASSERT_FALSE(rc::device::IsDeviceFailure(t.control()->setCALDataString("<MonitorInfo>")));
         },
         {"DxError=" + std::to_string(static_cast<std::uint32_t>(rc::device::kDeviceFailure))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // World and script are shared by the rows, so the record and each scripted failure are put
        // back before the next one is arranged.
        storeCal(sampleCal());
        script_->calls.clear();
        script_->postProcess = 0;
        script_->calibrationModeResult = 0;
        script_->calibrationModeAgentError = 0;
        c.arrange(*this);
        // Taken after arrange, since one row replaces the CAL data itself; taken earlier, the
        // comparison would fail there although the command changed nothing.
        const std::string before = calText();
        NotificationCount posted;
        const auto r = runExecutor<PostProcessCommand>(response_, command_);
        EXPECT_EQ(r.CommandResult.value, rc::ResultMonitorControlFailed);
        EXPECT_EQ(information(r), c.information);
        EXPECT_EQ(calText(), before);
        EXPECT_EQ(posted.count(), 0);
        EXPECT_FALSE(Poco::File(modeProfile()).exists());
        // Here the lock was granted, so it has to be given back in spite of the failure, unlike in
        // the refused case.
        EXPECT_EQ(lockValue(), 0) << "released";
    }
}

TEST_F(PostProcessTest, BrokenCalDataStopsBeforeTheMonitorChanges)
{
    // This text can be read but is not XML. The empty call list then shows that the stored record
    // is parsed before the first step on the monitor, so an unusable record costs no change there.
    ASSERT_FALSE(rc::device::IsDeviceFailure(control()->setCALDataString("no record")));
    runExecutor<PostProcessCommand>(response_, command_);
    EXPECT_TRUE(script_->calls.empty());
}

TEST_F(PostProcessTest, AMissingProfileFolderIsAFailureOfTheCommand)
{
    // Replaces the folder chosen in SetUp with one that does not exist. The command has to fail
    // with kDeviceFailure and must not create the folder.
    rc::config::DetailConfig::Inst().ProfileDirectory = {profiles_ + "/missing", true};
    const auto r = runExecutor<PostProcessCommand>(response_, command_);
    EXPECT_EQ(r.CommandResult.value, rc::ResultMonitorControlFailed);
    EXPECT_EQ(information(r), std::vector<std::string>{
                                  "DxError=" + std::to_string(static_cast<std::uint32_t>(rc::device::kDeviceFailure))});
    EXPECT_FALSE(Poco::File(profiles_ + "/missing").exists());
}

// Runs pre-process, status and post-process in their real sequence on one monitor, without a
// script, so each command works on the state the one before it left. It uses the plain fixture
// because PostProcessTest would install a scripted controller.
TEST_F(SelfCalibrationCommandsTest, ARemoteSelfCalibrationOfTheV5MonitorRunsThroughItsCommands)
{
    const std::string profiles = device_test::privateProfileFolders(world_.sim());
    rc::config::DetailConfig::Inst().ProfileDirectory = {profiles, true};
    storeCal(sampleCal());
    auto entries = std::vector<tw::ColorModeSettingsObject>{device_test::v5::entry("Calibration", 0, 1, true),
                                                            device_test::v5::entry("Standard", 1, 1, false)};
    // The first entry is the one to be calibrated, and its policy is what the profile checked at
    // the end is made from.
    entries[0].ProfilePolicy = {twcommon_test::policy(), true};
    auto c = device_test::v5::command(entries);
    c.serial = {kSerial, true};
    c.product = {kProduct, true};

    // The same command object serves all three steps; just its number is changed, so the mode
    // settings stay the same throughout.
    c.Command = {unsigned(Type::PreProcess), true};
    EXPECT_EQ(runExecutor<PreProcessCommand>(response_, c).CommandResult.value, rc::ResultSucceeded);
    // The V5 monitor starts at the time its target names; here it starts now.
    ASSERT_FALSE(rc::device::IsDeviceFailure(control()->executeSelfCalibrationImmediately()));
    // Moves simulated time on without a real wait, giving the run time to end before its status is
    // asked for.
    world_.sim().world()->clock().advance(61000);
    // The run's result setting carries the tone curve the profile is made for.
    world_.sim().world()->monitor(kSerial)->setNumber("SelfCalResultSettingV5.GammaValue", 2.2, 0, 0, "s28.0");

    c.Command = {unsigned(Type::SelfCalibrationStatus), true};
    const auto status = runExecutor<SelfCalibrationStatusCommand>(response_, c);
    EXPECT_EQ(status.CommandResult.value, rc::ResultSucceeded);
    EXPECT_TRUE(information(status).empty());

    c.Command = {unsigned(Type::PostProcess), true};
    // Created after the earlier commands, so the one notification expected belongs to the
    // post-process alone.
    NotificationCount posted;
    const auto post = runExecutor<PostProcessCommand>(response_, c);
    EXPECT_EQ(post.CommandResult.value, rc::ResultSucceeded);
    EXPECT_TRUE(information(post).empty());
    EXPECT_EQ(posted.count(), 1);
    tw::MonitorInfo now;
    ASSERT_TRUE(now.parseXMLString(calText()));
    EXPECT_EQ(now.UUID.value, "uuid-1");
    // Fatal, since the next line reads the first element and must not do so on an empty list.
    ASSERT_FALSE(now.CalibrationModeResult.value.items.value.empty());
    EXPECT_TRUE(now.CalibrationModeResult.value.items.value[0].ProfileData.present);
    // Opening the file checks more than its existence: the handle is null if it cannot be read as
    // a profile.
    twcommon_test::OpenedProfile profile(profiles + "/RK122(10000001)_TW_Mode 0.icc");
    EXPECT_NE(profile.h, nullptr) << "the calibrated mode's profile";
    // After all three commands no lock may be left behind, or the next command on this monitor
    // would find it taken.
    EXPECT_EQ(lockValue(), 0);
}

// Differs from broken CAL data in that the read itself fails. The library's code is then passed on
// as it came, not replaced by kDeviceFailure.
TEST_F(PostProcessTest, UnreadableCalDataFailsBeforeTheMonitorChanges)
{
    // The same set-up in a world whose next CAL-data read, the post-process's, fails.
    const int setUpReads = world_.journal().count("DxCtrlFSGetCalDataSize");
    const std::int32_t unreadable = DXC_E_FAILURE | 0x2; // a read failure the library does not name
    install(twqz_test::WorldBuilder::standard().fault("DxCtrlFSGetCalDataSize", setUpReads + 1, unreadable));
    storeCal(sampleCal());
    const auto r = runExecutor<PostProcessCommand>(response_, command_);
    EXPECT_EQ(r.CommandResult.value, rc::ResultMonitorControlFailed);
    EXPECT_EQ(information(r),
              std::vector<std::string>{"DxError=" + std::to_string(static_cast<std::uint32_t>(unreadable))});
    EXPECT_TRUE(script_->calls.empty());
    tw::MonitorInfo now;
    // The fault covers a single call, so this later read works again and shows the record as it
    // was stored.
    ASSERT_TRUE(now.parseXMLString(calText()));
    EXPECT_EQ(now.UUID.value, "uuid-1");
    // The sample record has no mode results, so an empty list proves that the failed command
    // stored none.
    EXPECT_TRUE(now.CalibrationModeResult.value.items.value.empty());
}
