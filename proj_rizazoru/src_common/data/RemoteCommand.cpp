/*
 * Turns the server's command records into Response objects, sorted into running order, and writes
 * Request objects back as result records. A result is usually filled from its Response by set,
 * completed with a result code and information entries, and handed to appendRequest, after which
 * appendXMLElement writes it. Both lists own their items, and the lookup methods lend out plain
 * pointers into them. Reading and writing are independent: parsing fills one list, writing uses
 * the other.
 */
#include "data/RemoteCommand.h"

#include <algorithm>

#include "utils/DateTimeText.h"

namespace tw {
namespace rizazoru {
namespace data {

namespace {

// A local date with the offset in force at that date, so summer-time dates read back exactly.
void appendLocalDate(tw::XMLElement record, const char* name, const Poco::DateTime& utc)
{
    // The attribute is in minutes: an offset of 7200 seconds is written as 120.
    record.appendChildString(name, GetLocalDateTimeString(utc))
        .setAttributeInt("TimezoneOffset", GetUTCOffsetSecondsAt(utc) / 60);
}

// Items without a command are passed over, and matches keep the order of the list. The pointers
// are borrowed and end with the list's items.
template <typename Item>
std::vector<Item*> withCommand(const std::vector<std::unique_ptr<Item>>& list, RemoteCommand::Type type)
{
    std::vector<Item*> found;
    for (const auto& item : list)
        if (item->Command.present && item->Command.value == type)
            found.push_back(item.get());
    return found;
}

} // namespace

// Lower numbers run first: commands 6, 1, 5, 4 have priorities 212, 211, 210, 110 and so run as 4,
// 5, 1, 6. Unknown numbers get 0 and come before them.
unsigned int RemoteCommand::priorityOf(unsigned int command)
{
    switch (command) {
    case Cancel: return 211;
    case AssetInfo: return 200;
    case UploadMonitorInfo: return 201;
    case SelfCalibrationStatus: return 110;
    case PreProcess: return 210;
    case PostProcess: return 212;
    default: return 0;
    }
}

RemoteCommand::Response::~Response() {}

RemoteCommand::Request::~Request() {}

// A null response gives command 0 and an empty code, both marked present. CommandResult is left
// alone, so the caller sets it separately.
void RemoteCommand::Request::set(const Response* response, const Poco::DateTime& clientSendDate)
{
    Command = {response ? response->Command.value : 0u, true};
    RemoteIDCode = {response ? response->RemoteIDCode.value : std::string(), true};
    ClientSendDate = {clientSendDate, true};
    // A default Poco::DateTime is the current UTC time, so this should be called once the
    // command's work is done.
    CompletionDate = {Poco::DateTime(), true};
}

void RemoteCommand::Request::addInformation(const std::string& type, const std::string& value)
{
    information.push_back(Information{type, value});
}

void RemoteCommand::Request::addInformation(const std::string& type, const unsigned int& code)
{
    addInformation(type, std::to_string(code));
}

RemoteCommand::RemoteCommand() : DataObject(1, 0) {}

RemoteCommand::~RemoteCommand() {}

bool RemoteCommand::parseXMLElement(tw::XMLElement root)
{
    tw::property<std::string> serial, product;
    root.getStringValue("MonitorSerial", serial);
    root.getStringValue("MonitorProduct", product);
    for (tw::XMLElement record : root.getElements("Record")) {
        std::unique_ptr<Response> response(new Response);
        // Serial and product stand once on the block and are copied to each record. They are
        // marked present even if the block lacks them, so an empty value has to be tested for.
        response->serial = {serial.value, true};
        response->product = {product.value, true};
        record.getUIntValue("Command", response->Command);
        record.getStringValue("RemoteIDCode", response->RemoteIDCode);
        record.getUIntValue("ReflectTiming", response->ReflectTiming);
        std::string date;
        // A date that cannot be read leaves the property absent, but the record is kept.
        if (record.getStringValue("ForceExecutionDate", date).isValid())
            response->ForceExecutionDate.present = GetDateTimeFromString(date, response->ForceExecutionDate.value);
        // Presence follows the parse result, so check it before using the value, which a failed
        // parse may have partly filled.
        if (tw::XMLElement configuration = record.getElement("MonitorConfiguration"); configuration.isValid())
            response->MonitorConfiguration.present =
                response->MonitorConfiguration.value.parseXMLElement(configuration);
        if (tw::XMLElement asset = record.getElement("AssetInfo"); asset.isValid())
            response->AssetInfo.present = response->AssetInfo.value.parseXMLElement(asset);
        // The list is not cleared beforehand: a second parse adds to the first one's commands, and
        // the sort then orders them together.
        responses.push_back(std::move(response));
    }
    // Stable, so commands of one priority keep the server's order.
    std::stable_sort(responses.begin(), responses.end(),
                     [](const std::unique_ptr<Response>& a, const std::unique_ptr<Response>& b) {
                         // A record without a command sorts like an unknown number, at the front.
                         return priorityOf(a->Command.present ? a->Command.value : 0u) <
                                priorityOf(b->Command.present ? b->Command.value : 0u);
                     });
    return true;
}

tw::XMLElement RemoteCommand::appendXMLElement(tw::XMLNode& parent) const
{
    // The caller gets an empty element here and must not append to it.
    if (requests.empty())
        return tw::XMLElement();
    tw::XMLElement root = appendRootXMLElement("RemoteCommand", parent);
    for (const auto& request : requests) {
        tw::XMLElement record = root.appendChild("Record");
        record.appendChildUInt("Command", request->Command.value);
        record.appendChildString("RemoteIDCode", request->RemoteIDCode, false);
        appendLocalDate(record, "ClientSendDate", request->ClientSendDate.value);
        appendLocalDate(record, "CompletionDate", request->CompletionDate.value);
        record.appendChildUInt("CommandResult", request->CommandResult.value);
        for (const Information& entry : request->information)
            record.appendChildString("Information", entry.value).setAttributeString("Type", entry.type);
        if (request->selfCalibrationResult.present)
            request->selfCalibrationResult.value.appendXMLElement(record);
    }
    return root;
}

// The pointer stays good as the list grows, because the vector moves the owning pointers and not
// the objects. The request must not be null, since writing and lookup dereference each entry.
RemoteCommand::Request* RemoteCommand::appendRequest(std::unique_ptr<Request> request)
{
    requests.push_back(std::move(request));
    return requests.back().get();
}

std::vector<RemoteCommand::Request*> RemoteCommand::requestWithType(Type type) const
{
    // The method is const, yet the requests it returns can be changed through the pointers.
    return withCommand(requests, type);
}

std::vector<RemoteCommand::Response*> RemoteCommand::responseWithType(Type type) const
{
    return withCommand(responses, type);
}

} // namespace data
} // namespace rizazoru
} // namespace tw
