/*
 * Compares the server's asset texts with those in the monitor's CAL data and writes the data back
 * only on a difference, so an unchanged set causes no device write and no change notification.
 * Reading and writing run inside outcomeOf, which turns exceptions into a code. The result record
 * is built afterwards from that code and from text, which is declared outside the steps to show
 * whether CAL data was found.
 */
#include "api/AssetInfoCommand.h"

#include <string>

#include "data/ResultCodes.h"
#include "tw/AssetInfo.h"
#include "tw/MonitorInfo.h"

namespace tw {
namespace rizazoru {
namespace api {

namespace {

constexpr const char* kPrefix = "<AssetInfo> ";

// Only the texts count: a value present but empty equals one that is absent.
bool sameTexts(const tw::AssetInfo& a, const tw::AssetInfo& b)
{
    return a.Asset1.value == b.Asset1.value && a.Asset2.value == b.Asset2.value && a.Asset3.value == b.Asset3.value &&
           a.Asset4.value == b.Asset4.value && a.Asset5.value == b.Asset5.value && a.Asset6.value == b.Asset6.value &&
           a.Asset7.value == b.Asset7.value && a.Asset8.value == b.Asset8.value;
}

} // namespace

bool AssetInfoCommand::doExecuteClientReport(ClientReportResponse* response, Command* command)
{
    Controller controller = controllerFor(*command);
    if (controller->serial().empty() || controller->product().empty() || !command->AssetInfo.present)
        return false;

    std::string text;
    tw::MonitorInfo record;
    const int outcome = outcomeOf([&] {
        readCalData(*controller, text, record);
        if (text.empty() || sameTexts(record.AssetInfo.value, command->AssetInfo.value))
            return;
        // Only the asset part is replaced; the rest of the record goes back as it was parsed.
        record.AssetInfo = {command->AssetInfo.value, true};
        storeCalData(*controller, record);
    });

    std::unique_ptr<Request> result = newRecord(response, *command);
    applyOutcome(*result, outcome, *controller, kPrefix, *command);
    // Must follow applyOutcome, so that this CommandResult replaces the one left there: a read
    // that succeeds with empty text still has a succeeding outcome.
    if (text.empty()) {
        result->addInformation(information_type::TWNetError, static_cast<unsigned>(AgentErrorNoCalData));
        result->CommandResult = {ResultNoMonitorInformation, true};
    }
    storeRecord(std::move(result));
    return true;
}

} // namespace api
} // namespace rizazoru
} // namespace tw
