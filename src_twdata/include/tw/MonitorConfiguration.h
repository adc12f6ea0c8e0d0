// A monitor's configuration: identity, colour modes, self-calibration schedule, standard-mode switch and key lock.
#pragma once

#include <string>

#include "tw/ColorModeSettings.h"
#include "tw/DataObject.h"
#include "tw/SelfCalibrationSchedule.h"
#include "tw/property.h"

namespace tw {

class MonitorConfiguration : public DataObject {
public:
    MonitorConfiguration();
    ~MonitorConfiguration() override;

    bool parseXMLElement(XMLElement root) override;
    // Hands the HDR flag to the colour-mode settings, not to the schedule.
    XMLElement appendXMLElement(XMLNode& parent) const override;

    property<std::string> Name;
    property<std::string> Model;
    property<std::string> Serial;
    property<tw::ColorModeSettings> ColorModeSettings;
    property<tw::SelfCalibrationSchedule> SelfCalibrationSchedule;
    property<unsigned int> StandardModeCalibration; // 0 off, else on
    property<unsigned int> KeyLock;

private:
    friend class MonitorInfo;
    XMLElement appendWithHDR(XMLNode& parent, bool hdr) const;
};

} // namespace tw
