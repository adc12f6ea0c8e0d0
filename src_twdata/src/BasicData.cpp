/*
 * Moves a record of usage counters, sensor identities and two white points between XML and
 * properties. Parsing checks the element name first, then the version, then the children; writing
 * emits the same names in the same order and leaves absent values out. The whites are kept as
 * lists of scaled integers, and the _x accessors convert them to and from colours through
 * fixed_point.
 */
#include "tw/BasicData.h"

#include "FixedPoint.h"

namespace tw {
namespace {

const char* const kElementName = "BasicData";
const char* const kSeparator = "|";
// Whites are stored in millionths: 0.25 becomes 250000 and reads back as 0.25. Files already
// written depend on this factor, and 32 bits limit a component to about 4294.97.
const double kScale = 1e6;

// Builds a full triple whatever the colour holds, negative components becoming 0, so a white set
// here passes the size test in appendWhite. Without the flag the appender would treat the list as
// absent.
void storeWhite(property<std::vector<unsigned int>>& list, const colour& c)
{
    list.value = fixed_point::xyzToUnsigned(c, kScale);
    list.present = true;
}

// Only a complete X, Y, Z triple is written.
void appendWhite(XMLElement root, const char* name, const property<std::vector<unsigned int>>& list)
{
    // Two conditions apply: the size is tested here, and the property overload skips a list whose
    // flag is unset.
    if (list.value.size() == 3)
        root.appendChildUIntArray(name, list, kSeparator);
}

} // namespace

BasicData::BasicData() : DataObject(2, 0) {}

BasicData::~BasicData() {}

colour BasicData::correlationTargetWhite_x() const
{
    // A list with fewer than three entries gives the all-zero colour, so an unset white cannot be
    // told from black here; check the property's flag for that.
    return fixed_point::xyzFromUnsigned(CorrelationTargetWhite.value, kScale);
}
void BasicData::correlationTargetWhite_x(const colour& white) { storeWhite(CorrelationTargetWhite, white); }
colour BasicData::justCalibratedWhite_x() const
{
    return fixed_point::xyzFromUnsigned(JustCalibratedWhite.value, kScale);
}
void BasicData::justCalibratedWhite_x(const colour& white) { storeWhite(JustCalibratedWhite, white); }

bool BasicData::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    root.getUIntValue("UsageHours", UsageHours);
    root.getUIntValue("UsageMinutes", UsageMinutes);
    root.getUIntValue("ColorSensorID", ColorSensorID);
    root.getStringValue("ColorSensorName", ColorSensorName);
    root.getStringValue("ColorSensorSerial", ColorSensorSerial);
    root.getUIntValue("ColorSensorCorrection", ColorSensorCorrection);
    root.getUIntValue("ReferenceColorSensorID", ReferenceColorSensorID);
    root.getStringValue("ReferenceColorSensorName", ReferenceColorSensorName);
    root.getStringValue("ReferenceColorSensorSerial", ReferenceColorSensorSerial);
    root.getUIntValue("ColorSensorCorrelationID", ColorSensorCorrelationID);
    // The lists are taken at whatever length the text has; the length matters later, when
    // converting to a colour or writing.
    root.getUIntArray("CorrelationTargetWhite", CorrelationTargetWhite, kSeparator);
    root.getUIntArray("JustCalibratedWhite", JustCalibratedWhite, kSeparator);
    root.getUIntValue("BackLightLightingTime", BackLightLightingTime);
    root.getStringValue("Software", Software);
    return true;
}

XMLElement BasicData::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    root.appendChildUInt("UsageHours", UsageHours, false);
    root.appendChildUInt("UsageMinutes", UsageMinutes, false);
    root.appendChildUInt("ColorSensorID", ColorSensorID, false);
    root.appendChildString("ColorSensorName", ColorSensorName, false);
    root.appendChildString("ColorSensorSerial", ColorSensorSerial, false);
    root.appendChildUInt("ColorSensorCorrection", ColorSensorCorrection, false);
    root.appendChildUInt("ReferenceColorSensorID", ReferenceColorSensorID, false);
    root.appendChildString("ReferenceColorSensorName", ReferenceColorSensorName, false);
    root.appendChildString("ReferenceColorSensorSerial", ReferenceColorSensorSerial, false);
    root.appendChildUInt("ColorSensorCorrelationID", ColorSensorCorrelationID, false);
    appendWhite(root, "CorrelationTargetWhite", CorrelationTargetWhite);
    appendWhite(root, "JustCalibratedWhite", JustCalibratedWhite);
    root.appendChildUInt("BackLightLightingTime", BackLightLightingTime, false);
    root.appendChildString("Software", Software, false);
    return root;
}

} // namespace tw
