// The PC information of the server exchange: what the agent reports about this PC, and the polling interval it reads.
#pragma once

#include <string>

#include "tw/DataObject.h"
#include "tw/property.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace data {

class PCInfo : public tw::DataObject {
public:
    PCInfo();
    ~PCInfo() override;

    // Reads "PollingInterval". True.
    bool parseXMLElement(tw::XMLElement root) override;
    // The registration form.
    tw::XMLElement appendXMLElement(tw::XMLNode& parent) const override;
    // The registration form leaves PCCode out unless this PC was registered under another
    // connection code; codesOnly writes just the codes and the client versions.
    tw::XMLElement appendXMLElement(tw::XMLNode& parent, bool registration, bool codesOnly) const;

    static std::string GetNodeName();
    static std::string GetOSName();
    static std::string GetOSVersion();
    static std::string GetIPAddress();
    static std::string GetMACAddress();
    // The zone's standard offset from UTC in whole minutes, summer time left out: the server
    // reads it as the zone.
    static std::string GetTimezoneOffset();
    static std::string GetLanguage();

    tw::property<unsigned int> PollingInterval;
};

} // namespace data
} // namespace rizazoru
} // namespace tw
