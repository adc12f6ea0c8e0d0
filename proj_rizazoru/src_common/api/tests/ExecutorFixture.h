// What the executor tests share: a simulated RK122, the client-report answer, a scripted controller and the
// notifications seen.
#pragma once

#include <Poco/DateTime.h>
#include <Poco/SharedPtr.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/ClientReportCommand.h"
#include "api/ClientReportResponse.h"
#include "data/RemoteCommand.h"
#include "device/MonitorControl.h"
#include "tests/DeviceTestSupport.h"
#include "testworld/WorldBuilder.h"
#include "tw/MonitorInfo.h"

namespace executor_test {

constexpr const char* kSerial = "10000001";
constexpr const char* kProduct = "RK122";

// A controller of the world's monitor whose self-calibration operations answer what the test says; the
// plain reads and writes (locks, CAL data, power) are the real ones.
class ScriptedControl : public tw::netagent::device::MonitorControl {
public:
    struct Script {
        std::string kind = "SelfCalibrationG5Plus";
        int preProcess = 0;
        unsigned preProcessAgentError = 0;
        int cancel = 0;
        unsigned cancelAgentError = 0;
        int status = 0;
        tw::netagent::ResultCode statusResult = tw::netagent::ResultSucceeded;
        unsigned statusError = 0;
        unsigned statusAgentError = 0;
        int postProcess = 0;
        int calibrationModeResult = 0;
        unsigned calibrationModeAgentError = 0;
        tw::CalibrationModeResult results;
        // The operations called, in order.
        std::vector<std::string> calls;
    };

    ScriptedControl(const std::string& serial, const std::string& product, std::shared_ptr<Script> script)
        : MonitorControl(serial, product), script_(std::move(script))
    {
    }

    std::string monitorType() const override { return script_->kind; }
    int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) override;
    int executePreProcess(tw::netagent::data::RemoteCommand::Response* command, unsigned* agentError) override;
    int executePostProcess(tw::netagent::data::RemoteCommand::Response* command) override;
    int executeCancelProcess(tw::netagent::data::RemoteCommand::Response* command, unsigned* agentError) override;
    int getStandardModeSelfCalibrationStatus(tw::netagent::ResultCode* result, unsigned* error,
                                             unsigned* agentError) override;
    int getSelfCalibrationStatus(tw::netagent::ResultCode* result, unsigned* error, unsigned* agentError) override;
    int getCalibrationModeResult(tw::MonitorConfiguration& configuration, tw::CorrelationInfo& correlation,
                                 tw::CalibrationModeResult& result, unsigned* agentError) override;

private:
    std::shared_ptr<Script> script_;
};

// Counts the CAL-data change notifications of the default centre while it lives; each must name the monitor.
class NotificationCount {
public:
    explicit NotificationCount(const std::string& serial = kSerial, const std::string& product = kProduct);
    ~NotificationCount();
    int count() const { return count_; }

private:
    class Observer;
    std::unique_ptr<Observer> observer_;
    int count_ = 0;
};

// Runs the executor on the answer and command; its record, an empty one when it made none.
template <typename Executor>
tw::netagent::data::RemoteCommand::Request runExecutor(tw::netagent::api::ClientReportResponse& response,
                                                       tw::netagent::data::RemoteCommand::Response& command)
{
    Executor executor(&response, &command);
    EXPECT_TRUE(executor.execute());
    if (!executor.request())
        return {};
    return *executor.request();
}

// How often the journal saw a self-calibration started on the monitor.
int selfCalibrationStarts(const twqz_test::SimJournal& journal);

// One information entry as "Type=value".
std::vector<std::string> information(const tw::netagent::data::RemoteCommand::Request& record);

class ExecutorTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Installs the world; the factory's own controllers unless scripted() is asked for.
    void install(twqz_test::WorldBuilder world);
    // From now on every executor gets a ScriptedControl of the monitor it names.
    std::shared_ptr<ScriptedControl::Script> scripted();

    // A command for the RK122 with its number and identifier.
    tw::netagent::data::RemoteCommand::Response& command(unsigned number);
    // The monitor's controller as the factory makes it.
    Poco::SharedPtr<tw::netagent::device::MonitorControl> control();
    // The monitor's CAL data, and storing some.
    std::string calText();
    void storeCal(const tw::MonitorInfo& info);
    // A CAL record with a UUID, assets "A1" .. "A8", a correlation and a standard-mode result.
    static tw::MonitorInfo sampleCal();

    void powerOff();
    // The log captured afresh from here.
    void freshLog();
    // Lines of the log that begin with prefix.
    std::vector<std::string> logLines(const std::string& prefix) const;

    device_test::DeviceWorld world_;
    std::unique_ptr<device_test::LogCapture> log_;
    tw::netagent::api::ClientReportResponse response_;
    tw::netagent::data::RemoteCommand::Response command_;
    Poco::DateTime received_{2030, 1, 2, 3, 4, 5};
};

} // namespace executor_test
