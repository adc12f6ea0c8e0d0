// The self-calibration results of one monitor, in the order the controllers add them.
#pragma once

#include "data/SelfCalibrationResultObject.h"
#include "tw/DataArrayObject.h"

namespace tw {
namespace rizazoru {
namespace data {

class SelfCalibrationResult : public tw::DataArrayObject<SelfCalibrationResultObject> {
public:
    SelfCalibrationResult();
    ~SelfCalibrationResult() override;

    // Never read from the server: false.
    bool parseXMLElement(tw::XMLElement root) override;
    // "SelfCalibrationResult" with one "StandardMode" or "ColorMode" element per item.
    tw::XMLElement appendXMLElement(tw::XMLNode& parent) const override;
};

} // namespace data
} // namespace rizazoru
} // namespace tw
