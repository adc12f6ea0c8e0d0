/*
 * Fills a client-report answer in the order ResponseBase::parseXMLString sets: the root's tags and
 * Type first, then the parts under Value. Neither step fails the parse, so what is absent shows
 * only in type 3, the has... flags and values left as constructed.
 */
#include "api/ClientReportResponse.h"

#include <string>

namespace tw {
namespace rizazoru {
namespace api {

ClientReportResponse::ClientReportResponse() : type{3, true} {}

ClientReportResponse::~ClientReportResponse() = default;

bool ClientReportResponse::parseCommonTags(tw::XMLElement root)
{
    ResponseBase::parseCommonTags(root);
    std::string text;
    root.getAttributeString("Type", text);
    if (text == "PCInfo")
        type = {0, true};
    else if (text == "CommandSetA")
        type = {1, true};
    else if (text == "CommandSetB")
        type = {2, true};
    else
        type = {3, true};
    return true;
}

bool ClientReportResponse::parseValueTag(tw::XMLElement value)
{
    tw::XMLElement pc = value.getElement("PCInfo");
    // False both for an absent element and for one its parser turns down.
    hasPCInfo = pc.isValid() && pcInfo.parseXMLElement(pc);
    tw::XMLElement commands = value.getElement("RemoteCommand");
    hasRemoteCommand = commands.isValid() && remoteCommand.parseXMLElement(commands);
    return true;
}

} // namespace api
} // namespace rizazoru
} // namespace tw
