/*
 * Converts a list of calibrated colour modes to and from XML, one ColorMode element per item.
 * Nested records handle their own subtrees: each receives the child element on reading and the
 * ColorMode element as parent on writing. EmulationLUT has no record class with its own parser, so
 * its fields are handled here directly.
 */
#include "tw/CalibrationModeResult.h"

#include <utility>

namespace tw {
namespace {

const char* const kElementName = "CalibrationModeResult";

} // namespace

CalibrationModeResult::CalibrationModeResult() : DataArrayObject<CalibrationModeResultObject>(2, 0) {}

CalibrationModeResult::~CalibrationModeResult() {}

bool CalibrationModeResult::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    // Clearing comes after the name check, so a wrong element leaves the old list intact, while a
    // matching one replaces it rather than adding to it. A matching element without modes gives a
    // present but empty list.
    items.value.clear();
    items.present = true;
    for (XMLElement mode : root.getElements("ColorMode")) {
        CalibrationModeResultObject item;
        mode.getAttributeString("Type", item.Type);
        mode.getUIntValue("Index", item.Index);
        mode.getStringValue("Name", item.Name);
        mode.getStringValue("CalibratedTime", item.CalibratedTime);
        // The nested parser's result doubles as the presence flag: it is false when the handle is
        // not an element of the expected name.
        item.BasicData.present = item.BasicData.value.parseXMLElement(mode.getElement("BasicData"));
        item.MeasurementData.present = item.MeasurementData.value.parseXMLElement(mode.getElement("MeasurementData"));
        item.MonitorParameter.present =
            item.MonitorParameter.value.parseXMLElement(mode.getElement("MonitorParameter"));
        item.ProfileData.present = item.ProfileData.value.parseXMLElement(mode.getElement("ProfileData"));
        XMLElement emulation = mode.getElement("EmulationLUT");
        emulation.getUIntValue("Availability", item.EmulationLUT.value.Availability);
        emulation.getUIntValue("Index", item.EmulationLUT.value.Index);
        emulation.getStringValue("Name", item.EmulationLUT.value.Name);
        // Presence follows the element and not its contents, so an empty EmulationLUT still counts
        // as present and is written back with its numbers.
        item.EmulationLUT.present = emulation.isValid();
        items.value.push_back(std::move(item));
    }
    return true;
}

XMLElement CalibrationModeResult::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    for (const CalibrationModeResultObject& item : items.value) {
        // The attribute is written from the bare value, so a mode without a type gets an empty
        // Type attribute.
        XMLElement mode = root.appendChild("ColorMode").setAttributeString("Type", item.Type.value);
        mode.appendChildUInt("Index", item.Index, false);
        mode.appendChildString("Name", item.Name, false);
        mode.appendChildString("CalibratedTime", item.CalibratedTime, false);
        if (item.BasicData.present)
            item.BasicData.value.appendXMLElement(mode);
        if (item.MeasurementData.present)
            item.MeasurementData.value.appendXMLElement(mode);
        if (item.MonitorParameter.present)
            item.MonitorParameter.value.appendXMLElement(mode);
        item.ProfileData.value.appendXMLElement(mode);
        if (item.EmulationLUT.present) {
            const CalibrationModeResultObject::emulation_lut_t& lut = item.EmulationLUT.value;
            XMLElement emulation = mode.appendChild("EmulationLUT");
            // Both numbers are plain values and are written even when 0. An empty Name is left
            // out, which reads back as the same empty text.
            emulation.appendChildUInt("Availability", lut.Availability);
            emulation.appendChildUInt("Index", lut.Index);
            if (!lut.Name.empty())
                emulation.appendChildString("Name", lut.Name);
        }
    }
    return root;
}

} // namespace tw
