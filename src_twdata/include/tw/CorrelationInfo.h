// The reference sensor the monitor's built-in sensor was correlated with, and when.
#pragma once

#include <string>

#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {

class CorrelationInfo : public DataObject {
public:
    CorrelationInfo();
    ~CorrelationInfo() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;

    property<std::string> ReferenceSensorID;
    property<std::string> ReferenceSensorSerial;
    property<std::string> CorrelationDate;
};

} // namespace tw
