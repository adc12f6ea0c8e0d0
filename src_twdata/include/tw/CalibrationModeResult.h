// The results of a monitor's calibration colour modes, one entry per mode.
#pragma once

#include "tw/CalibrationModeResultObject.h"
#include "tw/DataArrayObject.h"

namespace tw {

class CalibrationModeResult : public DataArrayObject<CalibrationModeResultObject> {
public:
    CalibrationModeResult();
    ~CalibrationModeResult() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;
};

} // namespace tw
