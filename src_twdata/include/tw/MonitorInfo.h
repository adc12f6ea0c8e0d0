// Everything kept about one monitor's calibration state: the top record of its CAL data.
#pragma once

#include <string>

#include "tw/AssetInfo.h"
#include "tw/CalibrationModeResult.h"
#include "tw/CorrelationInfo.h"
#include "tw/DataObject.h"
#include "tw/MonitorConfiguration.h"
#include "tw/StandardModeResult.h"
#include "tw/property.h"

namespace tw {

class MonitorInfo : public DataObject {
public:
    MonitorInfo();
    ~MonitorInfo() override;

    bool parseXMLElement(XMLElement root) override;
    // Writes all five parts whatever their flags; the HDR flag goes to the configuration only.
    XMLElement appendXMLElement(XMLNode& parent) const override;

    property<std::string> UUID;
    property<tw::MonitorConfiguration> MonitorConfiguration;
    property<tw::CalibrationModeResult> CalibrationModeResult;
    property<tw::StandardModeResult> StandardModeResult;
    property<tw::AssetInfo> AssetInfo;
    property<tw::CorrelationInfo> CorrelationInfo;
};

} // namespace tw
