// The remote commands on the three G5-generation monitors with their own controllers: a whole remote self-calibration,
// errors, cancels.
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
#include "sim/SimClock.h"
#include "sim/World.h"
#include "tests/ExecutorFixture.h"
#include "tests/G5TestWorlds.h"
#include "tests/SelfCalibrationV5Commands.h"

using namespace device_test::g5;
using executor_test::information;
using executor_test::NotificationCount;
using executor_test::runExecutor;
using executor_test::selfCalibrationStarts;
using tw::netagent::api::CancelCommand;
using tw::netagent::api::PostProcessCommand;
using tw::netagent::api::PreProcessCommand;
using tw::netagent::api::SelfCalibrationStatusCommand;
using Type = tw::netagent::data::RemoteCommand::Type;
namespace rc = tw::netagent;

namespace {

// Target IDs that the tests write into the monitors' slots. With a standard-mode error, slots at
// 61000 are marked anew by the cancel; a single slot at 60000 makes the cancel refuse with 70002.
constexpr std::uint16_t kApplied = 60000;
constexpr std::uint16_t kPrepared = 61000;

} // namespace

// Runs the executors on the monitors' real controllers, with no script between them, so the checks
// look at the simulated monitor's own state, journal and files.
class G5CommandsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        response_.command = {"ClientReport", true};
        response_.received = {Poco::DateTime(2030, 1, 2, 3, 4, 5), true};
    }
    // The configuration is a single shared object and one test changes its profile directory, so
    // it is reset after each test.
    void TearDown() override { rc::config::DetailConfig::Inst().reset(); }

    // Must run before commandFor(), which takes the serial and product from monitor_.
    void install(const Monitor& m)
    {
        world_.install(world());
        world_.sim().takeWaits();
        monitor_ = m;
    }

    // A command for the monitor whose one available mode, the calibration mode at index, has a profile policy;
    // the modes below it are listed off, so that the profiles look for every index up to it.
    rc::data::RemoteCommand::Response commandFor(unsigned number, unsigned index)
    {
        std::vector<tw::ColorModeSettingsObject> entries;
        // For index 3 this makes entries 0 to 3: the first three get 0 and false, the last gets 1
        // and true. All four carry the policy.
        for (unsigned i = 0; i <= index; ++i) {
            auto e = device_test::v5::entry("Calibration", i, i == index ? 1 : 0, i == index);
            e.ProfilePolicy = {twcommon_test::policy(), true};
            entries.push_back(e);
        }
        rc::data::RemoteCommand::Response c = command(entries);
        c.serial = {monitor_.serial, true};
        c.product = {monitor_.product, true};
        c.Command = {number, true};
        c.RemoteIDCode = {"G5-" + std::to_string(number), true};
        return c;
    }

    device_test::DeviceWorld world_;
    Monitor monitor_;
    tw::netagent::api::ClientReportResponse response_;
};

// The order is fixed: pre-process, the start in executeAfter(), status, then post-process. Each
// step relies on the state the one before left in the simulated monitor, so none can be left out
// or moved.
TEST_F(G5CommandsTest, ARemoteSelfCalibrationRunsThroughItsFourCommands)
{
    struct Case {
        const Monitor* monitor;
        unsigned index;
    };
    // Mode index 3 is the preset 29 on the preset generations.
    for (const Case& k : {Case{&kG5, 3}, Case{&kG5Plus, 3}, Case{&kG5PlusFlat, 1}}) {
        SCOPED_TRACE(k.monitor->kind);
        install(*k.monitor);
        // The post-process writes its profiles below this directory, so it has to be configured
        // before the commands run.
        const std::string profiles = device_test::privateProfileFolders(world_.sim());
        rc::config::DetailConfig::Inst().ProfileDirectory = {profiles, true};

        auto pre = commandFor(Type::PreProcess, k.index);
        pre.ReflectTiming = {1u, true};
        PreProcessCommand preProcess(&response_, &pre);
        ASSERT_TRUE(preProcess.execute());
        EXPECT_EQ(preProcess.request()->CommandResult.value, rc::ResultSucceeded);
        EXPECT_TRUE(preProcess.request()->information.empty());
        // execute() only prepares. A start at this point would come before the server has the
        // report.
        EXPECT_EQ(selfCalibrationStarts(world_.journal()), 0);
        // The record is taken out before executeAfter() runs, in the order of real use: first the
        // report, then the start.
        const auto reported = preProcess.takeRequest();
        ASSERT_TRUE(preProcess.executeAfter());
        EXPECT_EQ(selfCalibrationStarts(world_.journal()), 1) << "the monitor starts after the report";
        // Simulated time moves only when told to. Without this step the status would be asked at
        // the very moment of the start, not after the run.
        world_.sim().world()->clock().advance(60000);

        auto status = commandFor(Type::SelfCalibrationStatus, k.index);
        const auto s = runExecutor<SelfCalibrationStatusCommand>(response_, status);
        EXPECT_EQ(s.CommandResult.value, rc::ResultSucceeded);
        EXPECT_TRUE(information(s).empty());

        auto post = commandFor(Type::PostProcess, k.index);
        // Created only now, so the single notification expected must come from the post-process.
        NotificationCount posted(monitor_.serial, monitor_.product);
        const auto p = runExecutor<PostProcessCommand>(response_, post);
        EXPECT_EQ(p.CommandResult.value, rc::ResultSucceeded);
        EXPECT_TRUE(information(p).empty());
        EXPECT_EQ(posted.count(), 1);
        std::string text;
        // Result codes of zero or above count as success here; negative ones are failures.
        ASSERT_GE(
            rc::device::MonitorControl::GetMonitorControl(monitor_.serial, monitor_.product)->getCALDataString(text),
            0);
        tw::MonitorInfo cal;
        ASSERT_TRUE(cal.parseXMLString(text));
        EXPECT_EQ(cal.MonitorConfiguration.value.KeyLock.value, 1u) << "the server's configuration";
        EXPECT_FALSE(cal.CalibrationModeResult.value.items.value.empty());
        // The file name is built from the product, the serial in brackets and the mode index, so
        // index 3 ends in "_TW_Mode 3.icc".
        const std::string modeProfile =
            profiles + "/" + monitor_.product + "(" + monitor_.serial + ")_TW_Mode " + std::to_string(k.index) + ".icc";
        twcommon_test::OpenedProfile profile(modeProfile);
        EXPECT_NE(profile.h, nullptr) << modeProfile;
    }
}

TEST_F(G5CommandsTest, AStandardModeErrorIsReportedAndTheRunCancelled)
{
    for (const Monitor& m : monitors()) {
        SCOPED_TRACE(m.kind);
        install(m);
        // All slots are prepared first, so that a changed target ID at the end can only come from
        // the cancel.
        for (const Slot& slot : slotsOf(m))
            markTargetAt(m, slot, kPrepared, 1);
        setResultCodeAt(m, kStandard, 5);
        // The journal starts after the preparation, so the one lock and one unlock counted below
        // belong to the status command's cancel.
        world_.journal().start();
        auto c = commandFor(Type::SelfCalibrationStatus, 0);
        const auto r = runExecutor<SelfCalibrationStatusCommand>(response_, c);
        EXPECT_EQ(r.CommandResult.value, rc::ResultSelfCalibrationFailed);
        EXPECT_EQ(information(r), std::vector<std::string>{"SelfCalibrationError=5"});
        EXPECT_FALSE(r.selfCalibrationResult.present) << "without V5 no result is read";
        EXPECT_EQ(world_.journal().count("DxCtrlLockSelfCalibration"), 1) << "the cancel ran";
        EXPECT_EQ(world_.journal().count("DxCtrlUnlockSelfCalibration"), 1);
        // The first slot stands for all of them; it is enough that it no longer holds the prepared
        // ID.
        EXPECT_NE(targetAt(m, slotsOf(m).front()).targetID, kPrepared) << "and marked the targets";
    }
}

// There are two grounds for refusal: a target already applied gives 70002 on all three monitors,
// and on the G5 a standard mode that already succeeded gives 70004. CommandResult differs between
// them as well.
TEST_F(G5CommandsTest, CancelReportsTheControllersRefusals)
{
    struct Case {
        const Monitor* monitor;
        bool applied;
        unsigned result;
        std::string information;
    };
    const Case cases[] = {
        {&kG5, true, rc::ResultSelfCalibrationCanceled, "TWNetError=70002"},
        {&kG5Plus, true, rc::ResultSelfCalibrationCanceled, "TWNetError=70002"},
        {&kG5PlusFlat, true, rc::ResultSelfCalibrationCanceled, "TWNetError=70002"},
        // A G5 whose standard mode already succeeded.
        {&kG5, false, rc::ResultCancelNotPossible, "TWNetError=70004"},
    };
    for (const Case& k : cases) {
        const Monitor& m = *k.monitor;
        SCOPED_TRACE(m.kind + (k.applied ? ", applied" : ", standard mode done"));
        install(m);
        for (const Slot& slot : slotsOf(m))
            markTargetAt(m, slot, kPrepared, 1);
        // Code 0 means that the standard mode succeeded, the ground for refusal in the last case.
        // The applied cases use another value, so that only the applied target can cause theirs.
        setResultCodeAt(m, kStandard, k.applied ? 0xFFFF : 0);
        // One applied slot is enough. It is marked after the loop, which would otherwise set it
        // back to prepared.
        if (k.applied)
            markTargetAt(m, slotsOf(m).back(), kApplied, 1);
        auto c = commandFor(Type::Cancel, 0);
        const auto r = runExecutor<CancelCommand>(response_, c);
        EXPECT_EQ(r.CommandResult.value, k.result);
        EXPECT_EQ(information(r), std::vector<std::string>{k.information});
        // A refused cancel must leave the targets as they were, in contrast to the cancel after an
        // error, which marks them.
        EXPECT_EQ(targetAt(m, slotsOf(m).front()).targetID, kPrepared) << "nothing cancelled";
    }
}
