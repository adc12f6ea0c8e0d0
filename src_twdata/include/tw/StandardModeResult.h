// The measurement data of a monitor's standard (preset) colour modes.
#pragma once

#include "tw/DataObject.h"
#include "tw/MeasurementData.h"
#include "tw/property.h"

namespace tw {

class StandardModeResult : public DataObject {
public:
    StandardModeResult();
    ~StandardModeResult() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;

    property<tw::MeasurementData> MeasurementData;
};

} // namespace tw
