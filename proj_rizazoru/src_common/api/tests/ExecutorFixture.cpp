/*
 * Gives executor tests a simulated monitor, a prepared answer and command, a captured log, and a
 * controller that records its calls and returns scripted values. A test changes the script it got
 * from scripted(), runs an executor, and then reads the recorded calls and the resulting record.
 * The script is shared between the test and the controllers made from it, so a change still counts
 * after the factory is installed. The factory is held by ClientReportCommand and outlives a test,
 * which is why TearDown takes it out again.
 */
#include "tests/ExecutorFixture.h"

#include <Poco/NObserver.h>
#include <Poco/NotificationCenter.h>

#include <algorithm>

#include "data/MonitorInfoXMLChangeNotification.h"
#include "device/DeviceResultCodes.h"
#include "sim/MonitorState.h"
#include "sim/World.h"

namespace executor_test {

using tw::netagent::api::ClientReportCommand;

// The result object stays as the caller passed it; the test can only see that the call took place.
int ScriptedControl::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult&)
{
    script_->calls.push_back("getSelfCalibrationResultData");
    return 0;
}

// The agent error is written on success too, so agentError must point to a variable, and a value
// the caller had there is replaced, by 0 unless the script says otherwise.
int ScriptedControl::executePreProcess(tw::netagent::data::RemoteCommand::Response*, unsigned* agentError)
{
    script_->calls.push_back("executePreProcess");
    *agentError = script_->preProcessAgentError;
    return script_->preProcess;
}

int ScriptedControl::executePostProcess(tw::netagent::data::RemoteCommand::Response*)
{
    script_->calls.push_back("executePostProcess");
    return script_->postProcess;
}

int ScriptedControl::executeCancelProcess(tw::netagent::data::RemoteCommand::Response*, unsigned* agentError)
{
    script_->calls.push_back("executeCancelProcess");
    *agentError = script_->cancelAgentError;
    return script_->cancel;
}

// Shares its script fields with getSelfCalibrationStatus(), so only the name in calls tells which
// of the two an executor chose.
int ScriptedControl::getStandardModeSelfCalibrationStatus(tw::netagent::ResultCode* result, unsigned* error,
                                                          unsigned* agentError)
{
    script_->calls.push_back("getStandardModeSelfCalibrationStatus");
    *result = script_->statusResult;
    *error = script_->statusError;
    *agentError = script_->statusAgentError;
    return script_->status;
}

int ScriptedControl::getSelfCalibrationStatus(tw::netagent::ResultCode* result, unsigned* error, unsigned* agentError)
{
    script_->calls.push_back("getSelfCalibrationStatus");
    *result = script_->statusResult;
    *error = script_->statusError;
    *agentError = script_->statusAgentError;
    return script_->status;
}

int ScriptedControl::getCalibrationModeResult(tw::MonitorConfiguration&, tw::CorrelationInfo&,
                                              tw::CalibrationModeResult& result, unsigned* agentError)
{
    script_->calls.push_back("getCalibrationModeResult");
    *agentError = script_->calibrationModeAgentError;
    result = script_->results;
    return script_->calibrationModeResult;
}

// Counts into the owner's count_ through a reference, so it must not outlive the NotificationCount
// that made it.
class NotificationCount::Observer {
public:
    Observer(int& count, std::string serial, std::string product)
        : count_(count), serial_(std::move(serial)), product_(std::move(product))
    {
    }
    // A notification that names another monitor fails the test but is still counted, because the
    // EXPECT macros do not return.
    void handle(const Poco::AutoPtr<tw::netagent::MonitorInfoXMLChangeNotification>& n)
    {
        EXPECT_EQ(n->serial.value, serial_);
        EXPECT_EQ(n->product.value, product_);
        ++count_;
    }
    // Builds a new observer at each call. Poco compares observers by target object and method, so
    // the one made for removal matches the one made for adding.
    Poco::NObserver<Observer, tw::netagent::MonitorInfoXMLChangeNotification> observer()
    {
        return {*this, &Observer::handle};
    }

private:
    int& count_;
    const std::string serial_;
    const std::string product_;
};

// observer_ is declared before count_, so the reference is bound before count_ gets its 0. That
// works because nothing is counted until the body registers the observer.
NotificationCount::NotificationCount(const std::string& serial, const std::string& product)
    : observer_(std::make_unique<Observer>(count_, serial, product))
{
    Poco::NotificationCenter::defaultCenter().addObserver(observer_->observer());
}

// The notification centre keeps a copy of the observer that points at *observer_, so it has to be
// removed before that object is destroyed.
NotificationCount::~NotificationCount()
{
    Poco::NotificationCenter::defaultCenter().removeObserver(observer_->observer());
}

// A start is a call whose argument at index 2 is "1"; calls with another value there are not
// counted.
int selfCalibrationStarts(const twqz_test::SimJournal& journal)
{
    const auto args = journal.argsOf("DxCtrlSetSelfCalibrationState", 2);
    return static_cast<int>(std::count(args.begin(), args.end(), "1"));
}

std::vector<std::string> information(const tw::netagent::data::RemoteCommand::Request& record)
{
    std::vector<std::string> out;
    for (const auto& entry : record.information)
        out.push_back(entry.type + "=" + entry.value);
    return out;
}

void ExecutorTest::SetUp()
{
    log_ = std::make_unique<device_test::LogCapture>();
    // The executor checks this name: with another one execute() returns false and makes no record.
    response_.command = {"ClientReport", true};
    response_.received = {received_, true};
    install(twqz_test::WorldBuilder::standard());
}

void ExecutorTest::TearDown()
{
    ClientReportCommand::installControllerFactory(nullptr);
    log_.reset();
}

void ExecutorTest::install(twqz_test::WorldBuilder world)
{
    world_.install(std::move(world));
    world_.sim().takeWaits();
}

// The factory makes a new controller at each request, but all of them append to the one script, so
// calls keeps the order across several executors. Calling this again installs a new script, and
// changes to the old one no longer reach new controllers.
std::shared_ptr<ScriptedControl::Script> ExecutorTest::scripted()
{
    auto script = std::make_shared<ScriptedControl::Script>();
    ClientReportCommand::installControllerFactory([script](const std::string& serial, const std::string& product) {
        return Poco::SharedPtr<tw::netagent::device::MonitorControl>(new ScriptedControl(serial, product, script));
    });
    return script;
}

// Fills in and returns the one command_ member. Fields not set here, such as AssetInfo, keep what
// the test gave them earlier, and a second call changes the command an earlier reference points
// to.
tw::netagent::data::RemoteCommand::Response& ExecutorTest::command(unsigned number)
{
    command_.serial = {kSerial, true};
    command_.product = {kProduct, true};
    command_.Command = {number, true};
    command_.RemoteIDCode = {"R-" + std::to_string(number), true};
    return command_;
}

// Asks MonitorControl directly, so it yields the real controller even after scripted().
Poco::SharedPtr<tw::netagent::device::MonitorControl> ExecutorTest::control()
{
    return tw::netagent::device::MonitorControl::GetMonitorControl(kSerial, kProduct);
}

// A monitor without CAL data gives an empty text and no failure code, so an empty result does not
// fail the test.
std::string ExecutorTest::calText()
{
    std::string text;
    EXPECT_FALSE(tw::netagent::device::IsDeviceFailure(control()->getCALDataString(text)));
    return text;
}

// The assertion leaves only this helper; the calling test goes on after a failed store.
void ExecutorTest::storeCal(const tw::MonitorInfo& info)
{
    ASSERT_FALSE(tw::netagent::device::IsDeviceFailure(control()->setCALDataString(info.toXMLString(true, true))));
}

tw::MonitorInfo ExecutorTest::sampleCal()
{
    tw::MonitorInfo info;
    info.UUID = {"uuid-1", true};
    tw::AssetInfo& a = info.AssetInfo.value;
    for (auto* p : {&a.Asset1, &a.Asset2, &a.Asset3, &a.Asset4, &a.Asset5, &a.Asset6, &a.Asset7, &a.Asset8})
        *p = {"A", true};
    // Only the first and last assets get values of their own; the six between them stay "A".
    a.Asset1.value = "A1";
    a.Asset8.value = "A8";
    info.AssetInfo.present = true;
    info.CorrelationInfo.value.ReferenceSensorSerial = {"REF-7", true};
    info.CorrelationInfo.present = true;
    info.MonitorConfiguration.value.StandardModeCalibration = {1u, true};
    tw::SelfCalibrationSchedule& schedule = info.MonitorConfiguration.value.SelfCalibrationSchedule.value;
    schedule.Type = {31, true};
    schedule.IntervalHour = {720, true};
    schedule.Timing = {"PowerSave", true};
    // Each nested part has its own present flag, so the schedule is marked here and the
    // configuration around it on the next line.
    info.MonitorConfiguration.value.SelfCalibrationSchedule.present = true;
    info.MonitorConfiguration.present = true;
    return info;
}

// Changes the simulated monitor itself, without a controller. It must follow install(), since a
// newly installed world would replace the monitor.
void ExecutorTest::powerOff() { world_.sim().world()->monitor(kSerial)->setNumber("Power", 0); }

void ExecutorTest::freshLog()
{
    // The old capture puts its channel back when it goes: it must go first.
    log_.reset();
    log_ = std::make_unique<device_test::LogCapture>();
}

// Only lines with the prefix at their very start count; lines that contain it further on are left
// out. The log's order is kept.
std::vector<std::string> ExecutorTest::logLines(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& line : log_->lines())
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

} // namespace executor_test
