// Base of the server's answers: the command type, the common tags and the request's own value part.
#pragma once

#include <Poco/DateTime.h>

#include <string>

#include "tw/XMLElement.h"
#include "tw/property.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace api {

class ResponseBase {
public:
    ResponseBase();
    virtual ~ResponseBase();

    // Reads the answer's "Value" element (an invalid handle when there is none).
    virtual bool parseValueTag(tw::XMLElement value) = 0;
    // "Version", "Command", "Result", "Updated" and "Message" under the root; false when Command,
    // a non-empty Result or a well-formed Updated is missing.
    virtual bool parseCommonTags(tw::XMLElement root);

    // The root's "Command" text; empty when the text is no XML or names none.
    static std::string PreparseCommandType(const std::string& text);
    // The common tags, then the value part; false for a text that is no XML.
    bool parseXMLString(const std::string& text);

    tw::property<unsigned int> version;
    tw::property<std::string> command;
    tw::property<Poco::DateTime> updated;
    tw::property<unsigned int> result;
    // When the answer was taken in: the client-report chain's time of receipt.
    tw::property<Poco::DateTime> received;
    tw::property<std::string> message;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
