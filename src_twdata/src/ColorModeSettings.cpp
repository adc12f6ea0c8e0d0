/*
 * Converts the settings of a monitor's colour modes to and from XML. Reading looks for both the
 * parameter and the target section in every mode, whereas writing picks one by the mode's type.
 * The HDR flag of the list is handed down as an argument, so one flag governs the sections written
 * through appendWithHDR.
 */
#include "tw/ColorModeSettings.h"

#include <utility>

namespace tw {
namespace {

const char* const kElementName = "ColorModeSettings";

} // namespace

ColorModeSettings::ColorModeSettings() : DataArrayObject<ColorModeSettingsObject>(2, 0) {}

ColorModeSettings::~ColorModeSettings() {}

bool ColorModeSettings::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    items.value.clear();
    items.present = true;
    for (XMLElement mode : root.getElements("ColorMode")) {
        ColorModeSettingsObject entry;
        mode.getAttributeString("Type", entry.Type);
        mode.getUIntValue("Index", entry.Index);
        mode.getStringValue("Name", entry.Name);
        mode.getUIntValue("Availability", entry.Availability);
        entry.ParameterSetting.present =
            entry.ParameterSetting.value.parseXMLElement(mode.getElement("ParameterSetting"));
        // TargetSetting sits one level deeper, inside a Target wrapper; if either element is
        // missing, the flag ends up false.
        entry.TargetSetting.present =
            entry.TargetSetting.value.parseXMLElement(mode.getElement("Target").getElement("TargetSetting"));
        entry.ProfilePolicy.present = entry.ProfilePolicy.value.parseXMLElement(mode.getElement("ProfilePolicy"));
        items.value.push_back(std::move(entry));
    }
    return true;
}

XMLElement ColorModeSettings::appendXMLElement(XMLNode& parent) const { return appendWithHDR(parent, supportsHDR); }

// Being const, this cannot set the flag on the entries, and changing copies would mean copying
// whole records; hence the parameter.
XMLElement ColorModeSettings::appendWithHDR(XMLNode& parent, bool hdr) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    for (const ColorModeSettingsObject& entry : items.value) {
        XMLElement mode = root.appendChild("ColorMode").setAttributeString("Type", entry.Type.value);
        mode.appendChildUInt("Index", entry.Index, false);
        mode.appendChildString("Name", entry.Name, false);
        mode.appendChildUInt("Availability", entry.Availability, false);
        // The type selects the section: "Standard" writes ParameterSetting, "Calibration" writes
        // Target with TargetSetting inside. With another type neither is written, even if one was
        // read.
        if (entry.Type.value == "Standard") {
            // The parts write with this list's flag; their own flags stay as they were.
            entry.ParameterSetting.value.appendWithHDR(mode, hdr);
        } else if (entry.Type.value == "Calibration") {
            XMLElement target = mode.appendChild("Target").setAttributeString("Type", "Tintwise");
            entry.TargetSetting.value.appendWithHDR(target, hdr);
        }
        entry.ProfilePolicy.value.appendXMLElement(mode);
    }
    return root;
}

} // namespace tw
