#include "tw/ColorModeSettings.h"

namespace tw {
namespace {

const char* const kElementName = "ColorModeSettings";

} // namespace

ColorModeSettings::ColorModeSettings() : DataArrayObject<ColorModeSettingsObject>(2, 0) {}

ColorModeSettings::~ColorModeSettings() {}

bool ColorModeSettings::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName) return false;
    parseVersionAttribute(root);
    items.value.clear();
    items.present = true;
    for (XMLElement mode : root.getElements("ColorMode")) {
        ColorModeSettingsObject entry;
        mode.getAttributeString("Type", entry.Type);
        mode.getUIntValue("Index", entry.Index);
        mode.getStringValue("Name", entry.Name);
        mode.getUIntValue("Availability", entry.Availability);
        entry.ParameterSetting.present = entry.ParameterSetting.value.parseXMLElement(mode.getElement("ParameterSetting"));
        entry.TargetSetting.present =
            entry.TargetSetting.value.parseXMLElement(mode.getElement("Target").getElement("TargetSetting"));
        entry.ProfilePolicy.present = entry.ProfilePolicy.value.parseXMLElement(mode.getElement("ProfilePolicy"));
        items.value.push_back(entry);
    }
    return true;
}

XMLElement ColorModeSettings::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    for (const ColorModeSettingsObject& entry : items.value) {
        XMLElement mode = root.appendChild("ColorMode").setAttributeString("Type", entry.Type.value);
        mode.appendChildUInt("Index", entry.Index, false);
        mode.appendChildString("Name", entry.Name, false);
        mode.appendChildUInt("Availability", entry.Availability, false);
        if (entry.Type.value == "Standard") {
            // The HDR flag is set on a copy so that writing leaves the record as it was.
            tw::ParameterSetting parameters = entry.ParameterSetting.value;
            parameters.supportsHDR = supportsHDR;
            parameters.appendXMLElement(mode);
        } else if (entry.Type.value == "Calibration") {
            XMLElement target = mode.appendChild("Target").setAttributeString("Type", "Tintwise");
            tw::TargetSetting targetSetting = entry.TargetSetting.value;
            targetSetting.supportsHDR = supportsHDR;
            targetSetting.appendXMLElement(target);
        }
        entry.ProfilePolicy.value.appendXMLElement(mode);
    }
    return root;
}

} // namespace tw
