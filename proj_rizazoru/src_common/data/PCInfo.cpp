/*
 * Builds the "PCInfo" element from the configuration singletons and the platform values, and reads
 * a polling interval from the server's answer. The short append call passes fixed flags to the
 * long one, which chooses between a codes-only and a full description and ends both with the
 * client versions. Values are fetched anew on each call, so the element shows the configuration as
 * it is at that moment.
 */
#include "data/PCInfo.h"

#include "config/Application.h"
#include "config/Config.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "data/PlatformValues.h"
#include "utils/DateTimeText.h"

namespace tw {
namespace rizazoru {
namespace data {

PCInfo::PCInfo() : DataObject(1, 0) {}

PCInfo::~PCInfo() {}

bool PCInfo::parseXMLElement(tw::XMLElement root)
{
    // The outcome of the read is not checked, so a true result does not prove that an interval
    // arrived; the property itself has to be looked at.
    root.getUIntValue("PollingInterval", PollingInterval);
    return true;
}

tw::XMLElement PCInfo::appendXMLElement(tw::XMLNode& parent) const { return appendXMLElement(parent, true, false); }

tw::XMLElement PCInfo::appendXMLElement(tw::XMLNode& parent, bool registration, bool codesOnly) const
{
    const config::Config& registered = config::Config::Inst();
    const config::Connection& connection = config::Connection::Inst();
    const config::DetailConfig& options = config::DetailConfig::Inst();
    tw::XMLElement root = appendRootXMLElement("PCInfo", parent);
    // Takes precedence over the registration flag, which has no effect in this form.
    if (codesOnly) {
        root.appendChildString("PCCode", registered.PCCode.value);
        root.appendChildString("ConnectionCode", connection.ConnectionCode.value);
    } else {
        root.appendChildString("Name", GetNodeName());
        root.appendChildString("OSName", GetOSName());
        root.appendChildString("OSVersion", GetOSVersion());
        root.appendChildString("ConnectionCode", connection.ConnectionCode.value);
        // A PC whose connection code changed registers again under its old PC code.
        const bool reRegistration = registered.ConnectionCode.present &&
                                    registered.ConnectionCode.value != connection.ConnectionCode.value &&
                                    registered.PCCode.present;
        // Registered under code "A" and now set to "B", a PC sends its PC code even when
        // registering. With "A" still set, or no earlier code stored, a registration omits it.
        if (!registration || reRegistration)
            root.appendChildString("PCCode", registered.PCCode.value);
        root.appendChildString("IPAddress", GetIPAddress());
        root.appendChildString("MACAddress", GetMACAddress());
        root.appendChildString("TimezoneOffset", GetTimezoneOffset());
        root.appendChildString("Language", GetLanguage());
    }
    root.appendChildUInt("ClientSoftware", options.Application.value);
    root.appendChildString("ClientVersion", options.ApplicationVersion.value);
    root.appendChildString("RizAzoruVersion", Application::Version());
    return root;
}

std::string PCInfo::GetNodeName() { return PlatformValues::nodeName(); }

// Fixed text; the product name from the system is part of GetOSVersion instead.
std::string PCInfo::GetOSName() { return "Mac"; }

std::string PCInfo::GetOSVersion() { return PlatformValues::osVersion(); }

std::string PCInfo::GetIPAddress() { return PlatformValues::ipAddress(); }

// The element is still written for the server, with this fixed text as its value.
std::string PCInfo::GetMACAddress() { return "Unknown"; }

// Seconds become whole minutes: 19800 gives "330".
std::string PCInfo::GetTimezoneOffset() { return std::to_string(GetStandardUTCOffsetSeconds() / 60); }

std::string PCInfo::GetLanguage() { return PlatformValues::language(); }

} // namespace data
} // namespace rizazoru
} // namespace tw
