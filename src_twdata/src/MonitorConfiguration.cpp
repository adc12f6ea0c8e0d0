/*
 * Reads and writes the MonitorConfiguration element, delegating the colour modes and the
 * calibration schedule to their own objects. The HDR choice travels down as an argument, so a
 * caller can override supportsHDR for one write without changing any object.
 */
#include "tw/MonitorConfiguration.h"

namespace tw {
namespace {

const char* const kElementName = "MonitorConfiguration";

} // namespace

MonitorConfiguration::MonitorConfiguration() : DataObject(2, 0) {}

MonitorConfiguration::~MonitorConfiguration() {}

bool MonitorConfiguration::parseXMLElement(XMLElement root)
{
    // The name check comes before any assignment, so a rejected element leaves the object as it
    // was.
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    root.getStringValue("Name", Name);
    root.getStringValue("Model", Model);
    root.getStringValue("Serial", Serial);
    // The nested parser's result becomes the present flag, so a rejected child does not make this
    // parse fail.
    ColorModeSettings.present = ColorModeSettings.value.parseXMLElement(root.getElement("ColorModeSettings"));
    SelfCalibrationSchedule.present =
        SelfCalibrationSchedule.value.parseXMLElement(root.getElement("SelfCalibrationSchedule"));
    root.getUIntValue("StandardModeCalibration", StandardModeCalibration);
    root.getUIntValue("KeyLock", KeyLock);
    return true;
}

XMLElement MonitorConfiguration::appendXMLElement(XMLNode& parent) const { return appendWithHDR(parent, supportsHDR); }

XMLElement MonitorConfiguration::appendWithHDR(XMLNode& parent, bool hdr) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    root.appendChildString("Name", Name, false);
    root.appendChildString("Model", Model, false);
    root.appendChildString("Serial", Serial, false);
    // The colour modes write with this flag; their own stays as it was. The schedule has none.
    ColorModeSettings.value.appendWithHDR(root, hdr);
    // Written without looking at the present flag, like the colour modes above.
    SelfCalibrationSchedule.value.appendXMLElement(root);
    root.appendChildUInt("StandardModeCalibration", StandardModeCalibration, false);
    root.appendChildUInt("KeyLock", KeyLock, false);
    return root;
}

} // namespace tw
