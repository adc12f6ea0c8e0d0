/*
 * Builds the RegisterPC request, version 1: a fresh PCInfo fills the Report root, and buildReport
 * adds the time, prints the XML and logs it.
 */
#include "api/RegisterPCRequest.h"

#include "data/PCInfo.h"

namespace tw {
namespace rizazoru {
namespace api {

RegisterPCRequest::RegisterPCRequest() : RequestBase(1, "RegisterPC") {}

RegisterPCRequest::~RegisterPCRequest() = default;

std::string RegisterPCRequest::createXMLString()
{
    return buildReport("RegisterPCRequest",
                       [](tw::XMLElement& root) { data::PCInfo().appendXMLElement(root, true, false); });
}

} // namespace api
} // namespace rizazoru
} // namespace tw
