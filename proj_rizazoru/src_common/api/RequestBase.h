// Base of the agent's requests: the request XML, its form body and the HTTP request that carries it.
#pragma once

#include <Poco/Net/HTTPRequest.h>
#include <Poco/SharedPtr.h>
#include <Poco/URI.h>

#include <functional>
#include <string>

#include "tw/XMLElement.h"
#include "tw/property.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace api {

class RequestBase {
public:
    RequestBase(unsigned int version, const std::string& command);
    virtual ~RequestBase();

    // The request's XML; empty when it could not be built.
    virtual std::string createXMLString() = 0;

    // "Command=<name>&Param=<XML, percent-encoded with &;+ reserved>"; empty without XML.
    std::string createPostString();
    // A form POST to the URI's path and query ("/" when empty); null when it could not be built.
    Poco::SharedPtr<Poco::Net::HTTPRequest> createHttpRequest(const Poco::URI& uri, const std::string& body);
    // "Updated" with the local time now and the zone's offset in minutes.
    void appendUpdatedXMLNode(tw::XMLElement& parent);

    tw::property<unsigned int> version;
    tw::property<std::string> command;

protected:
    // The "Report" document: root with "Version", what `fill` adds, then "Updated"; printed with
    // the declaration and indented. Empty, with an error line of `component`, when building
    // throws. Logged at debug level with the codes masked.
    std::string buildReport(const char* component, const std::function<void(tw::XMLElement& root)>& fill);
};

} // namespace api
} // namespace rizazoru
} // namespace tw
