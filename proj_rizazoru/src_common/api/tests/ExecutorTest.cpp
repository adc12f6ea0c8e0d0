// The executors' common result record, the null and upload executors, and the asset-information executor on a simulated
// RK122.
#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/AssetInfoCommand.h"
#include "api/NullCommand.h"
#include "api/PreProcessCommand.h"
#include "api/UploadMonitorInfoCommand.h"
#include "data/ResultCodes.h"
#include "device/DeviceResultCodes.h"
#include "dxc/DxcResultCodes.h"
#include "tests/ExecutorFixture.h"
#include "twqz_test/ResultCodeAssert.h"

using namespace executor_test;
using tw::netagent::api::AssetInfoCommand;
using tw::netagent::api::NullCommand;
using tw::netagent::api::PreProcessCommand;
using tw::netagent::api::UploadMonitorInfoCommand;
namespace rc = tw::netagent;

namespace {

// A failure code no layer names: it can only be reported if passed on as it came.
constexpr std::int32_t kStepFailure = DXC_E_FAILURE | 0x4;

// The parameter is unsigned, so a negative result code is written as its 32-bit unsigned value, as
// the records do: -1 would become "4294967295".
std::string code(std::uint32_t c) { return std::to_string(c); }

} // namespace

// The failure code must arrive unchanged in the record, and an off monitor adds a second entry
// after it without replacing it or changing CommandResult.
TEST_F(ExecutorTest, AFailedStepReportsItsCodeAndAnOffMonitorSaysSo)
{
    struct Case {
        const char* name;
        bool off;
        std::vector<std::string> information;
    };
    const Case cases[] = {
        {"on", false, {"DxError=" + code(kStepFailure)}},
        {"off", true, {"DxError=" + code(kStepFailure), "TWNetError=70100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case starts with the monitor on, so powerOff() has to come after
        // it.
        install(twqz_test::WorldBuilder::standard());
        // The check at the end expects exactly one line, so the line of the case before must be
        // gone.
        freshLog();
        if (c.off)
            powerOff();
        // Only the pre-process step is scripted. The power state is still read from the simulated
        // monitor, which is how the off case gets its extra entry.
        scripted()->preProcess = kStepFailure;
        PreProcessCommand executor(&response_, &command(rc::data::RemoteCommand::PreProcess));
        // A default DateTime is the current time, so before and after enclose the moment of
        // execution, and the completion date has to lie between them.
        const Poco::DateTime before;
        ASSERT_TRUE(executor.execute());
        const Poco::DateTime after;
        ASSERT_NE(executor.request(), nullptr);
        const auto& r = *executor.request();
        EXPECT_EQ(r.CommandResult.value, rc::ResultMonitorControlFailed);
        EXPECT_EQ(information(r), c.information);
        EXPECT_EQ(r.Command.value, 5u);
        EXPECT_EQ(r.RemoteIDCode.value, "R-5");
        EXPECT_EQ(r.ClientSendDate.value, received_) << "the answer's time of receipt";
        EXPECT_GE(r.CompletionDate.value, before);
        EXPECT_LE(r.CompletionDate.value, after);
        EXPECT_EQ(logLines("<PreProcess> "), std::vector<std::string>{"<PreProcess> RK122(10000001) Command failed."});
    }
}

TEST_F(ExecutorTest, ASucceededCommandSaysSoAndCarriesNoInformation)
{
    scripted();
    PreProcessCommand executor(&response_, &command(rc::data::RemoteCommand::PreProcess));
    ASSERT_TRUE(executor.execute());
    EXPECT_EQ(executor.request()->CommandResult.value, rc::ResultSucceeded);
    EXPECT_TRUE(executor.request()->information.empty());
    EXPECT_EQ(logLines("<PreProcess> "), std::vector<std::string>{"<PreProcess> RK122(10000001) Command succeed."});
}

TEST_F(ExecutorTest, TheNullAndUploadExecutorsLeaveTheMonitorAlone)
{
    // execute() returns true although no record is made, so callers have to check request() for
    // null even after a success.
    for (unsigned number : {0u, 4u, 7u, 99u}) {
        NullCommand executor(&response_, &command(number));
        EXPECT_TRUE(executor.execute()) << number;
        EXPECT_EQ(executor.request(), nullptr) << number;
    }
    UploadMonitorInfoCommand upload(&response_, &command(rc::data::RemoteCommand::UploadMonitorInfo));
    ASSERT_TRUE(upload.execute());
    ASSERT_NE(upload.request(), nullptr);
    EXPECT_EQ(upload.request()->CommandResult.value, rc::ResultSucceeded);
    EXPECT_EQ(upload.request()->Command.value, 3u);
    EXPECT_EQ(upload.request()->ClientSendDate.value, received_);
    // These two checks cover all the executors above, the null ones as well as the upload: none
    // called the monitor or wrote to the log.
    EXPECT_TRUE(world_.journal().calls().empty());
    EXPECT_TRUE(log_->lines().empty());
}

// Refusal shows as false and a null record. The command itself is a valid upload; only the name in
// the answer differs.
TEST_F(ExecutorTest, AnExecutorRunsOnlyOnAClientReportAnswer)
{
    response_.command = {"RegisterPC", true};
    UploadMonitorInfoCommand upload(&response_, &command(rc::data::RemoteCommand::UploadMonitorInfo));
    EXPECT_FALSE(upload.execute());
    EXPECT_EQ(upload.request(), nullptr);
}

// No script is installed, so the real factory is asked and yields no controller. The null
// pointer's exception leaves execute() instead of becoming a failure record.
TEST_F(ExecutorTest, AMonitorWithoutAControllerEndsTheCommandSet)
{
    // The RK111 of the default world has neither self-calibration nor self-correction.
    command(rc::data::RemoteCommand::AssetInfo).serial = {"20000001", true};
    command_.product = {"RK111", true};
    command_.AssetInfo = {sampleCal().AssetInfo.value, true};
    AssetInfoCommand executor(&response_, &command_);
    EXPECT_THROW(executor.execute(), Poco::NullPointerException);
}

// Keeps what one run leaves behind, so that a test can compare the record, the number of writes
// and notifications, and the CAL text on both sides of the run.
class AssetInfoTest : public ExecutorTest {
protected:
    // Runs the executor with the command's assets; the CAL text before and after, the notifications posted.
    void run(const tw::AssetInfo& assets)
    {
        command(rc::data::RemoteCommand::AssetInfo).AssetInfo = {assets, true};
        before_ = calText();
        // Created just before the run, so a notification posted while the test stored its CAL data
        // is not counted.
        NotificationCount posted;
        // Started after the first calText(), so the count of writes covers the executor and not
        // the preparation.
        world_.journal().start();
        AssetInfoCommand executor(&response_, &command_);
        ASSERT_TRUE(executor.execute());
        ASSERT_NE(executor.request(), nullptr);
        record_ = *executor.request();
        posted_ = posted.count();
        writes_ = world_.journal().count("DxCtrlFSSetCalDataData");
        after_ = calText();
    }

    std::string before_, after_;
    rc::data::RemoteCommand::Request record_;
    int posted_ = 0;
    int writes_ = 0;
};

// The stored record lacks Asset5 while the command carries it as an empty text. Comparing the
// present flags would find a difference here and cause a needless write.
TEST_F(AssetInfoTest, EqualTextsWriteNothingYetSucceed)
{
    tw::MonitorInfo stored = sampleCal();
    // Present but empty on one side, absent on the other: only the texts count.
    stored.AssetInfo.value.Asset5 = {"", false};
    storeCal(stored);
    tw::AssetInfo same = sampleCal().AssetInfo.value;
    same.Asset5 = {"", true};
    run(same);
    EXPECT_EQ(record_.CommandResult.value, rc::ResultSucceeded);
    EXPECT_TRUE(record_.information.empty());
    EXPECT_EQ(writes_, 0);
    EXPECT_EQ(posted_, 0);
    EXPECT_EQ(after_, before_);
    EXPECT_EQ(logLines("<AssetInfo> "), std::vector<std::string>{"<AssetInfo> RK122(10000001) Command succeed."});
}

// One changed asset leads to exactly one write and one notification. The whole CAL text is written
// back, so the checks at the end make sure that the parts outside the assets survive.
TEST_F(AssetInfoTest, ADifferenceRewritesTheAssetsAndTellsTheHost)
{
    storeCal(sampleCal());
    tw::AssetInfo changed = sampleCal().AssetInfo.value;
    changed.Asset3 = {"Room 12", true};
    run(changed);
    EXPECT_EQ(record_.CommandResult.value, rc::ResultSucceeded);
    EXPECT_EQ(writes_, 1);
    EXPECT_EQ(posted_, 1);
    tw::MonitorInfo now;
    ASSERT_TRUE(now.parseXMLString(after_));
    EXPECT_EQ(now.AssetInfo.value.Asset3.value, "Room 12");
    EXPECT_EQ(now.AssetInfo.value.Asset1.value, "A1");
    EXPECT_EQ(now.UUID.value, "uuid-1") << "the rest of the record stays";
    EXPECT_EQ(now.CorrelationInfo.value.ReferenceSensorSerial.value, "REF-7");
}

// Nothing is stored first, so the read gives an empty text. The record then says
// ResultNoMonitorInformation with 70030, while the log line still reads "Command succeed.", unlike
// after a failed controller call.
TEST_F(AssetInfoTest, NoCalDataIsReportedAndNothingIsWritten)
{
    run(sampleCal().AssetInfo.value);
    EXPECT_EQ(record_.CommandResult.value, rc::ResultNoMonitorInformation);
    EXPECT_EQ(information(record_), std::vector<std::string>{"TWNetError=70030"});
    EXPECT_EQ(writes_, 0);
    EXPECT_EQ(posted_, 0);
    EXPECT_TRUE(after_.empty());
    EXPECT_EQ(logLines("<AssetInfo> "), std::vector<std::string>{"<AssetInfo> RK122(10000001) Command succeed."});
}

// The first text is not well-formed XML; the second is, but has a different root element. In both
// cases the read itself works, and the executor reports kDeviceFailure because the text cannot be
// used as a record.
TEST_F(AssetInfoTest, CalDataThatIsNoRecordFailsAndStaysAsItIs)
{
    for (const std::string text : {"not xml at all <", "<Other><UUID>u</UUID></Other>"}) {
        SCOPED_TRACE(text);
        ASSERT_FALSE(rc::device::IsDeviceFailure(control()->setCALDataString(text)));
        run(sampleCal().AssetInfo.value);
        EXPECT_EQ(record_.CommandResult.value, rc::ResultMonitorControlFailed);
        EXPECT_EQ(information(record_), std::vector<std::string>{"DxError=" + code(rc::device::kDeviceFailure)});
        EXPECT_EQ(writes_, 0);
        EXPECT_EQ(posted_, 0);
        // A text that cannot be parsed must not be replaced by a new record, so it is compared
        // character for character.
        EXPECT_EQ(after_, text);
    }
}

TEST_F(AssetInfoTest, ACommandWithoutAssetsReportsNothing)
{
    // Valid CAL data is stored so that the missing assets are the only reason left for the false
    // result.
    storeCal(sampleCal());
    // command_ is new in each test, so AssetInfo is absent here. The executor then makes no record
    // at all, whereas missing CAL data does give one.
    command(rc::data::RemoteCommand::AssetInfo);
    AssetInfoCommand executor(&response_, &command_);
    EXPECT_FALSE(executor.execute());
    EXPECT_EQ(executor.request(), nullptr);
}
