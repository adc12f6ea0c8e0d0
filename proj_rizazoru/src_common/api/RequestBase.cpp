/*
 * Turns a request into an HTTP form POST. A derived class builds its XML, for which buildReport
 * gives the frame, createPostString encodes that XML into the form body, and createHttpRequest
 * makes the headers to go with the body. Poco exceptions caught here come out as an empty text or
 * a null request, so test each result before the next step.
 */
#include "api/RequestBase.h"

#include <Poco/Exception.h>

#include "api/LogText.h"
#include "data/PCInfo.h"
#include "tw/XMLDocument.h"
#include "utils/DateTimeText.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace api {

namespace {

const char* const kAccept = "text/html, application/xml; q=0.9, application/xhtml+xml, image/png, image/webp, "
                            "image/jpeg, image/gif, image/x-xbitmap, */*; q=0.1";

} // namespace

RequestBase::RequestBase(unsigned int version, const std::string& command)
    : version{version, true}, command{command, true}
{
}

RequestBase::~RequestBase() = default;

std::string RequestBase::createPostString()
{
    const std::string xml = createXMLString();
    if (xml.empty())
        return std::string();
    std::string body = "Command=" + command.value + "&Param=";
    // Room for some growth by escapes: 1000 bytes of XML reserve 1250 besides the prefix. It is
    // only an estimate; the string still grows when more is needed.
    body.reserve(body.size() + xml.size() + xml.size() / 4);
    // Poco leaves these three alone unless they are listed. In a form body "&" would end Param and
    // "+" would be read as a space; "a&b" goes out as "a%26b".
    Poco::URI::encode(xml, "&;+", body);
    return body;
}

Poco::SharedPtr<Poco::Net::HTTPRequest> RequestBase::createHttpRequest(const Poco::URI& uri, const std::string& body)
{
    try {
        std::string target = uri.getPathAndQuery();
        if (target.empty())
            target = "/";
        Poco::SharedPtr<Poco::Net::HTTPRequest> request(
            new Poco::Net::HTTPRequest(Poco::Net::HTTPRequest::HTTP_POST, target, Poco::Net::HTTPMessage::HTTP_1_1));
        request->setContentType("application/x-www-form-urlencoded");
        // The length in bytes of the encoded body. The request does not hold the body itself, so
        // the caller must send this same string after the headers.
        request->setContentLength(static_cast<std::streamsize>(body.size()));
        request->add("Accept", kAccept);
        // Answers are read as they arrive, never inflated, so nothing compressed may be asked for.
        request->add("Accept-Encoding", "identity");
        request->setKeepAlive(true);
        return request;
    } catch (const Poco::Exception& e) {
        GetLogStream().error() << "<Request> " << e.displayText() << std::endl;
        return nullptr;
    }
}

std::string RequestBase::buildReport(const char* component, const std::function<void(tw::XMLElement& root)>& fill)
{
    std::string xml;
    // Only Poco exceptions end as an empty text; another type thrown by fill goes on to the
    // caller.
    try {
        tw::XMLDocument document;
        tw::XMLElement root = document.appendChild("Report");
        root.setAttributeUInt("Version", version.value);
        fill(root);
        appendUpdatedXMLNode(root);
        xml = document.toXMLString(true, true);
    } catch (const Poco::Exception& e) {
        GetLogStream().error() << "<" << component << "> " << e.displayText() << std::endl;
        xml.clear();
    }
    GetLogStream().debug() << "[Request XML data]\n" << MaskCodes(xml) << std::endl;
    return xml;
}

void RequestBase::appendUpdatedXMLNode(tw::XMLElement& parent)
{
    tw::XMLElement updated = parent.appendChildString("Updated", GetCurrentLocalTimeString());
    updated.setAttributeString("TimezoneOffset", data::PCInfo::GetTimezoneOffset());
}

} // namespace api
} // namespace rizazoru
} // namespace tw
