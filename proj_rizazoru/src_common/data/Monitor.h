// The monitor report of the server exchange: identity, state, firmware, details, stored CAL data and results.
#pragma once

#include <string>
#include <vector>

#include "data/RemoteCommand.h"
#include "data/SelfCalibrationResult.h"
#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {
namespace rizazoru {
namespace data {

class Monitor : public tw::DataObject {
public:
    Monitor();
    ~Monitor() override;

    // Never read from the server: false.
    bool parseXMLElement(tw::XMLElement root) override;
    // The identity only.
    tw::XMLElement appendXMLElement(tw::XMLNode& parent) const override;
    // identityOnly stops after serial and product; the remote-command block follows whenever it
    // has results.
    tw::XMLElement appendXMLElement(tw::XMLNode& parent, bool identityOnly, bool withDetail, bool withFirmware) const;

    tw::property<std::string> MonitorSerial;
    tw::property<std::string> MonitorProduct;
    // Hours.
    tw::property<unsigned int> CurrentUsageTime;
    tw::property<unsigned int> CurrentColorMode;
    // Firmware versions.
    tw::property<std::string> System;
    tw::property<std::string> Controller;
    tw::property<std::string> DP;
    tw::property<unsigned int> FlatfieldPriority;
    tw::property<unsigned int> RangeExtension;
    tw::property<unsigned int> SuperWhite;
    // Pixels.
    tw::property<unsigned int> Width;
    tw::property<unsigned int> Height;
    tw::property<std::vector<unsigned int>> InputPort;
    // The monitor's CAL data: a MonitorInfo record as XML text.
    tw::property<std::string> MonitorStore;
    SelfCalibrationResult selfCalibrationResult;
    RemoteCommand remoteCommand;
};

} // namespace data
} // namespace rizazoru
} // namespace tw
