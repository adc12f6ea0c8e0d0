/*
 * Supplies the steps that command executors share: finding the monitor's controller, running
 * device work, and turning its result into a record for the report. The doExecute methods forward
 * to the ClientReport variants with the typed response and the command. A derived command calls
 * controllerFor, runs its steps through outcomeOf or outcomeUnderLock, which convert exceptions
 * into codes, and then uses newRecord, applyOutcome and storeRecord in that order. The controller
 * factory is shared by all executors and guarded by a mutex.
 */
#include "api/ClientReportCommand.h"

#include <Poco/Exception.h>
#include <Poco/NotificationCenter.h>

#include <mutex>
#include <utility>

#include "data/MonitorInfoXMLChangeNotification.h"
#include "data/ResultCodes.h"
#include "device/CalDataRecords.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/ResultCheck.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace api {

namespace {

std::mutex& factoryMutex()
{
    static std::mutex m;
    return m;
}

ClientReportCommand::ControllerFactory& factorySlot()
{
    static ClientReportCommand::ControllerFactory f;
    return f;
}

} // namespace

// The stored result starts as a failure, so a command that returns before storeRecord does not
// read as a success.
ClientReportCommand::ClientReportCommand(ClientReportResponse* response, Command* command)
    : CommandBase("ClientReport", response), command_(command), storedResult_(ResultMonitorControlFailed)
{
}

ClientReportCommand::~ClientReportCommand() = default;

ClientReportResponse* ClientReportCommand::clientReportResponse() const
{
    // The unchecked downcast relies on the constructor, which passes the base class nothing but a
    // ClientReportResponse.
    return static_cast<ClientReportResponse*>(response);
}

bool ClientReportCommand::doExecute() { return doExecuteClientReport(clientReportResponse(), command_); }

bool ClientReportCommand::doExecuteBefore() { return doExecuteBeforeClientReport(clientReportResponse(), command_); }

bool ClientReportCommand::doExecuteAfter() { return doExecuteAfterClientReport(clientReportResponse(), command_); }

bool ClientReportCommand::doExecuteBeforeClientReport(ClientReportResponse*, Command*) { return true; }

bool ClientReportCommand::doExecuteAfterClientReport(ClientReportResponse*, Command*) { return true; }

void ClientReportCommand::installControllerFactory(ControllerFactory factory)
{
    std::lock_guard<std::mutex> lock(factoryMutex());
    factorySlot() = std::move(factory);
}

ClientReportCommand::Controller ClientReportCommand::controllerFor(const Command& command)
{
    // Copied under the mutex but called after its release, so a slow factory blocks nobody and one
    // that calls installControllerFactory does not deadlock.
    ControllerFactory factory;
    {
        std::lock_guard<std::mutex> lock(factoryMutex());
        factory = factorySlot();
    }
    Controller controller =
        factory ? factory(command.serial.value, command.product.value)
                : device::MonitorControl::GetMonitorControl(command.serial.value, command.product.value);
    if (controller.isNull())
        throw Poco::NullPointerException("No monitor control for " + monitorText(command));
    return controller;
}

int ClientReportCommand::outcomeOf(const std::function<void()>& steps)
{
    try {
        steps();
        return device::kDeviceOk;
    } catch (const DxErrorException& e) {
        return e.code();
    } catch (...) {
        return device::kDeviceFailure;
    }
}

int ClientReportCommand::outcomeUnderLock(device::MonitorControl& controller, const std::function<void()>& steps)
{
    bool locked = false;
    const int outcome = outcomeOf([&] {
        TW_DX_CHECK(controller.lockSelfCalibration());
        // Reached only when the lock call passed its check. If steps() then raises, outcomeOf
        // catches it, so the release below still runs.
        locked = true;
        steps();
    });
    // Releasing a lock another holder has would take it from them.
    if (locked)
        controller.unlockSelfCalibration();
    return outcome;
}

std::unique_ptr<ClientReportCommand::Request> ClientReportCommand::newRecord(const ClientReportResponse* response,
                                                                             const Command& command)
{
    auto record = std::make_unique<Request>();
    // Without a response the time of receipt falls back to now, the value of a default
    // Poco::DateTime.
    record->set(&command, response ? response->received.value : Poco::DateTime());
    record->CommandResult = {ResultSucceeded, true};
    return record;
}

// Success only logs and leaves CommandResult alone, so a more specific result the caller set
// earlier survives; failure overwrites it.
void ClientReportCommand::applyOutcome(Request& record, int outcome, device::MonitorControl& controller,
                                       const std::string& prefix, const Command& command)
{
    if (device::IsDeviceFailure(outcome)) {
        reportFailure(record, outcome, controller, prefix, command);
        return;
    }
    GetLogStream().information() << prefix << monitorText(command) << "Command succeed." << std::endl;
}

void ClientReportCommand::reportFailure(Request& record, int outcome, device::MonitorControl& controller,
                                        const std::string& prefix, const Command& command)
{
    record.CommandResult = {ResultMonitorControlFailed, true};
    record.addInformation(information_type::DxError, static_cast<unsigned>(outcome));
    // The read's own result does not matter: a monitor that cannot say counts as off.
    bool on = false;
    controller.getPower(&on);
    if (!on)
        record.addInformation(information_type::TWNetError, static_cast<unsigned>(AgentErrorPowerOff));
    GetLogStream().error() << prefix << monitorText(command) << "Command failed." << std::endl;
}

void ClientReportCommand::storeRecord(std::unique_ptr<Request> record)
{
    // Read before the move below, which leaves record null.
    storedResult_ = record ? record->CommandResult.value : static_cast<unsigned>(ResultMonitorControlFailed);
    request_ = std::move(record);
}

void ClientReportCommand::readCalData(device::MonitorControl& controller, std::string& text, tw::MonitorInfo& record)
{
    record.supportsHDR = device::SupportsHDR(controller.product());
    TW_DX_CHECK(controller.getCALDataString(text));
    // Empty text is no error here, so callers have to test text before they rely on record.
    if (!text.empty() && !record.parseXMLString(text))
        throw DxErrorException("CAL data is no MonitorInfo.", device::kDeviceFailure);
}

void ClientReportCommand::storeCalData(device::MonitorControl& controller, const tw::MonitorInfo& record)
{
    const std::string text = record.toXMLString(true, true);
    if (text.empty())
        throw DxErrorException("CAL data cannot be printed.", device::kDeviceFailure);
    TW_DX_CHECK(controller.setCALDataString(text));
    // Posted only after the write passed its check, so observers do not hear of a change that
    // failed. They run synchronously within this call, and therefore still under the
    // self-calibration lock when the caller uses outcomeUnderLock.
    Poco::NotificationCenter::defaultCenter().postNotification(
        new MonitorInfoXMLChangeNotification(controller.serial(), controller.product()));
}

std::string ClientReportCommand::monitorText(const Command& command)
{
    return command.product.value + "(" + command.serial.value + ") ";
}

} // namespace api
} // namespace rizazoru
} // namespace tw
