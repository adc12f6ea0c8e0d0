// The list of a monitor's colour modes with their settings.
#pragma once

#include "tw/ColorModeSettingsObject.h"
#include "tw/DataArrayObject.h"

namespace tw {

class ColorModeSettings : public DataArrayObject<ColorModeSettingsObject> {
public:
    ColorModeSettings();
    ~ColorModeSettings() override;

    bool parseXMLElement(XMLElement root) override;
    // Standard modes carry their parameters, calibration modes their target; the HDR flag goes to both.
    XMLElement appendXMLElement(XMLNode& parent) const override;

private:
    friend class MonitorConfiguration;
    XMLElement appendWithHDR(XMLNode& parent, bool hdr) const;
};

} // namespace tw
