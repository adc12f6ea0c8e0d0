/*
 * Parses a server answer in a fixed order: the common tags under the root, then the Value part,
 * which the derived class reads. A false from the first step ends the parse before Value is looked
 * at. PreparseCommandType is static and reads the command name alone, so it can be known before a
 * response object exists.
 */
#include "api/ResponseBase.h"

#include "api/LogText.h"
#include "data/ResultCodes.h"
#include "tw/XMLDocument.h"
#include "utils/DateTimeText.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace api {

// The result starts as kAnswerWithoutResult and keeps that when reading stops earlier, for example
// at a missing Command.
ResponseBase::ResponseBase()
    : version{0u, true}, command{std::string(), true}, updated{Poco::DateTime(), true},
      result{kAnswerWithoutResult, true}, received{Poco::DateTime(), true}, message{std::string(), false}
{
}

ResponseBase::~ResponseBase() = default;

std::string ResponseBase::PreparseCommandType(const std::string& text)
{
    tw::XMLDocument document;
    if (!document.parseXMLString(text))
        return std::string();
    std::string type;
    document.rootElement().getStringValue("Command", type);
    return type;
}

bool ResponseBase::parseXMLString(const std::string& text)
{
    tw::XMLDocument document;
    if (!document.parseXMLString(text))
        return false;
    tw::XMLElement root = document.rootElement();
    if (!parseCommonTags(root))
        return false;
    return parseValueTag(root.getElement("Value"));
}

bool ResponseBase::parseCommonTags(tw::XMLElement root)
{
    root.getAttributeUInt("Version", version);
    // Each tag is stored as it is read, and ClientReportResponse goes on after a false from here.
    // With a malformed Updated, command and result are therefore set, but the message is not read.
    if (!root.getStringValue("Command", command).isValid())
        return false;
    if (!root.getUIntValue("Result", result).isValid())
        return false;
    std::string updatedText;
    if (!root.getStringValue("Updated", updatedText).isValid())
        return false;
    Poco::DateTime when;
    if (!GetLocalDateTimeFromString(updatedText, when))
        return false;
    updated = {when, true};
    if (root.getStringValue("Message", message).isValid() && !message.value.empty())
        GetLogStream().information() << "<Response> Message : " << CutForLog(message.value) << std::endl;
    return true;
}

} // namespace api
} // namespace rizazoru
} // namespace tw
