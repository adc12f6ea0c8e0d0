// Basic facts of one calibration: usage time, the sensors used, correlation, white measurements, software.
#pragma once

#include <string>
#include <vector>

#include <huecalc/ColourRecords.h>

#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {

class BasicData : public DataObject {
public:
    BasicData();
    ~BasicData() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;

    // X, Y, Z in millionths; a list of fewer than three entries reads as the zero colour.
    colour correlationTargetWhite_x() const;
    void correlationTargetWhite_x(const colour& white);
    colour justCalibratedWhite_x() const;
    void justCalibratedWhite_x(const colour& white);

    property<unsigned int> UsageHours;
    property<unsigned int> UsageMinutes;
    property<unsigned int> ColorSensorID;
    property<std::string> ColorSensorName;
    property<std::string> ColorSensorSerial;
    property<unsigned int> ColorSensorCorrection;
    property<unsigned int> ReferenceColorSensorID;
    property<std::string> ReferenceColorSensorName;
    property<std::string> ReferenceColorSensorSerial;
    property<unsigned int> ColorSensorCorrelationID;
    property<std::vector<unsigned int>> CorrelationTargetWhite;
    property<std::vector<unsigned int>> JustCalibratedWhite;
    property<unsigned int> BackLightLightingTime;
    property<std::string> Software;
};

} // namespace tw
