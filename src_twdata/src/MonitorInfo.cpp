/*
 * Reads and writes the MonitorInfo element, the record that gathers configuration, calibration
 * results, asset and correlation data. Each part parses and appends itself, and this code only
 * fixes their order and records which ones were accepted.
 */
#include "tw/MonitorInfo.h"

namespace tw {
namespace {

const char* const kElementName = "MonitorInfo";

} // namespace

MonitorInfo::MonitorInfo() : DataObject(2, 2) {}

MonitorInfo::~MonitorInfo() {}

bool MonitorInfo::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    root.getStringValue("UUID", UUID);
    // Each part is handed its child element and judges it alone; one that is refused only clears
    // its own present flag, and the method still returns true.
    MonitorConfiguration.present = MonitorConfiguration.value.parseXMLElement(root.getElement("MonitorConfiguration"));
    CalibrationModeResult.present =
        CalibrationModeResult.value.parseXMLElement(root.getElement("CalibrationModeResult"));
    StandardModeResult.present = StandardModeResult.value.parseXMLElement(root.getElement("StandardModeResult"));
    AssetInfo.present = AssetInfo.value.parseXMLElement(root.getElement("AssetInfo"));
    CorrelationInfo.present = CorrelationInfo.value.parseXMLElement(root.getElement("CorrelationInfo"));
    return true;
}

XMLElement MonitorInfo::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    root.appendChildString("UUID", UUID, false);
    // The configuration writes with this record's flag; its own stays as it was.
    MonitorConfiguration.value.appendWithHDR(root, supportsHDR);
    // These parts are appended whatever their present flags say, and they take no HDR argument.
    CalibrationModeResult.value.appendXMLElement(root);
    StandardModeResult.value.appendXMLElement(root);
    AssetInfo.value.appendXMLElement(root);
    CorrelationInfo.value.appendXMLElement(root);
    return root;
}

} // namespace tw
