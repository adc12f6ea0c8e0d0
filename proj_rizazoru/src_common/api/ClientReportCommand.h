// Base of the remote-command executors: runs on a client-report answer and builds the command's result record.
#pragma once

#include <Poco/SharedPtr.h>

#include <functional>
#include <memory>
#include <string>

#include "api/ClientReportResponse.h"
#include "api/CommandBase.h"
#include "data/RemoteCommand.h"
#include "device/MonitorControl.h"
#include "tw/MonitorInfo.h"

namespace tw {
namespace rizazoru {
namespace api {

class ClientReportCommand : public CommandBase {
public:
    using Request = data::RemoteCommand::Request;
    using Command = data::RemoteCommand::Response;
    using Controller = Poco::SharedPtr<device::MonitorControl>;
    using ControllerFactory = std::function<Controller(const std::string& serial, const std::string& product)>;

    // Neither is owned; the response that carries the command outlives the executor.
    ClientReportCommand(ClientReportResponse* response, Command* command);
    ~ClientReportCommand() override;

    bool doExecute() override;
    bool doExecuteBefore() override;
    bool doExecuteAfter() override;

    virtual bool doExecuteBeforeClientReport(ClientReportResponse* response, Command* command);
    // False: nothing is reported for the command.
    virtual bool doExecuteClientReport(ClientReportResponse* response, Command* command) = 0;
    virtual bool doExecuteAfterClientReport(ClientReportResponse* response, Command* command);

    // The result record, null until the command made one.
    Request* request() const { return request_.get(); }
    // Hands the record on; the report that sends it owns it from then on.
    std::unique_ptr<Request> takeRequest() { return std::move(request_); }
    Command* remoteCommand() const { return command_; }

    // Tests put a controller maker of their own in place; an empty one brings the factory back.
    static void installControllerFactory(ControllerFactory factory);

protected:
    // The command's monitor controller; a monitor without one raises Poco::NullPointerException,
    // which leaves the executor and ends the command set.
    static Controller controllerFor(const Command& command);

    // 0 when every step succeeded, the code of a failing monitor-control step, else kDeviceFailure.
    static int outcomeOf(const std::function<void()>& steps);
    // The outcome of the steps run under the monitor's self-calibration lock; the lock is released
    // only when it was taken, whatever the steps did.
    static int outcomeUnderLock(device::MonitorControl& controller, const std::function<void()>& steps);

    // A record for the command with CommandResult 0: its Command and RemoteIDCode, the answer's
    // time of receipt as ClientSendDate, now as CompletionDate.
    static std::unique_ptr<Request> newRecord(const ClientReportResponse* response, const Command& command);
    // A failing outcome: CommandResult 0x40000001 with ("DxError", outcome), ("TWNetError", 70100)
    // when the monitor is off, and the failure line; else the success line.
    static void applyOutcome(Request& record, int outcome, device::MonitorControl& controller,
                             const std::string& prefix, const Command& command);
    // The failing half of applyOutcome alone.
    static void reportFailure(Request& record, int outcome, device::MonitorControl& controller,
                              const std::string& prefix, const Command& command);
    void storeRecord(std::unique_ptr<Request> record);
    // The CommandResult of the record this executor stored, also after the record was handed on;
    // 0x40000001 when it stored none.
    unsigned storedResult() const { return storedResult_; }

    // Reads the monitor's CAL data into text and, when there is any, into record (whose HDR flag
    // follows the product). A failing read, or a text that is no MonitorInfo, raises: a record
    // written back from it would drop what the monitor keeps (its UUID, results, asset data).
    static void readCalData(device::MonitorControl& controller, std::string& text, tw::MonitorInfo& record);
    // Stores the record as the monitor's CAL data and tells the host; an empty print raises
    // kDeviceFailure before anything is written.
    static void storeCalData(device::MonitorControl& controller, const tw::MonitorInfo& record);

    // "product(serial) " of the command's monitor, the head of every line about it.
    static std::string monitorText(const Command& command);

private:
    ClientReportResponse* clientReportResponse() const;

    std::unique_ptr<Request> request_;
    Command* command_;
    unsigned storedResult_;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
