#include "api/RegisterPCRequest.h"

#include <Poco/Exception.h>

#include "api/LogText.h"
#include "data/PCInfo.h"
#include "tw/XMLDocument.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace api {

RegisterPCRequest::RegisterPCRequest() : RequestBase(1, "RegisterPC") {}

RegisterPCRequest::~RegisterPCRequest() = default;

std::string RegisterPCRequest::createXMLString()
{
    std::string xml;
    try {
        tw::XMLDocument document;
        tw::XMLElement root = document.appendChild("Report");
        root.setAttributeUInt("Version", version.value);
        data::PCInfo().appendXMLElement(root, true, false);
        appendUpdatedXMLNode(root);
        xml = document.toXMLString(true, true);
    } catch (const Poco::Exception& e) {
        GetLogStream().error() << "<RegisterPCRequest> " << e.displayText() << std::endl;
        xml.clear();
    }
    GetLogStream().debug() << "[Request XML data]\n" << MaskCodes(xml) << std::endl;
    return xml;
}

} // namespace api
} // namespace rizazoru
} // namespace tw
