// The remote-command block of a monitor: the server's commands read from a reply and the results written back.
#pragma once

#include <Poco/DateTime.h>

#include <memory>
#include <string>
#include <vector>

#include "data/SelfCalibrationResult.h"
#include "tw/AssetInfo.h"
#include "tw/DataObject.h"
#include "tw/MonitorConfiguration.h"
#include "tw/property.h"

namespace tw {
namespace rizazoru {
namespace data {

class RemoteCommand : public tw::DataObject {
public:
    // The command numbers of the server's records.
    enum Type : unsigned int {
        Cancel = 1,
        AssetInfo = 2,
        UploadMonitorInfo = 3,
        SelfCalibrationStatus = 4,
        PreProcess = 5,
        PostProcess = 6,
    };

    // The order in which the commands of one reply run; a number outside the table counts 0.
    static unsigned int priorityOf(unsigned int command);

    // One information entry of a result.
    class Information {
    public:
        std::string type;
        std::string value;
    };

    // One command record of the server.
    class Response {
    public:
        virtual ~Response();

        tw::property<std::string> serial;
        tw::property<std::string> product;
        // A Type number; kept as read, also outside the table.
        tw::property<unsigned int> Command;
        tw::property<std::string> RemoteIDCode;
        tw::property<unsigned int> ReflectTiming;
        tw::property<Poco::DateTime> ForceExecutionDate;
        tw::property<tw::MonitorConfiguration> MonitorConfiguration;
        tw::property<tw::AssetInfo> AssetInfo;
    };

    // One command result the agent reports.
    class Request {
    public:
        virtual ~Request();

        // Command and RemoteIDCode from the server's record, the given send date and now as the
        // completion date.
        void set(const Response* response, const Poco::DateTime& clientSendDate);
        void addInformation(const std::string& type, const std::string& value);
        void addInformation(const std::string& type, const unsigned int& code);

        tw::property<unsigned int> Command;
        // A ResultCode.
        tw::property<unsigned int> CommandResult;
        tw::property<std::string> RemoteIDCode;
        // UTC date-times; written in local time.
        tw::property<Poco::DateTime> ClientSendDate;
        tw::property<Poco::DateTime> CompletionDate;
        std::vector<Information> information;
        tw::property<SelfCalibrationResult> selfCalibrationResult;
    };

    RemoteCommand();
    ~RemoteCommand() override;
    RemoteCommand(const RemoteCommand&) = delete;
    RemoteCommand& operator=(const RemoteCommand&) = delete;

    // Reads every "Record" child and orders the commands by ascending priority. True.
    bool parseXMLElement(tw::XMLElement root) override;
    // "RemoteCommand" with one "Record" per result; nothing at all without results.
    tw::XMLElement appendXMLElement(tw::XMLNode& parent) const override;

    // The result belongs to this block from now on.
    Request* appendRequest(std::unique_ptr<Request> request);

    std::vector<Request*> requestWithType(Type type) const;
    std::vector<Response*> responseWithType(Type type) const;

    std::vector<std::unique_ptr<Request>> requests;
    std::vector<std::unique_ptr<Response>> responses;
};

} // namespace data
} // namespace rizazoru
} // namespace tw
