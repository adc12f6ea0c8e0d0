#include "tw/MonitorInfo.h"

namespace tw {
namespace {

const char* const kElementName = "MonitorInfo";

} // namespace

MonitorInfo::MonitorInfo() : DataObject(2, 2) {}

MonitorInfo::~MonitorInfo() {}

bool MonitorInfo::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName) return false;
    parseVersionAttribute(root);
    root.getStringValue("UUID", UUID);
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
    // The flag goes onto a copy so that writing leaves the record as it was.
    tw::MonitorConfiguration configuration = MonitorConfiguration.value;
    configuration.supportsHDR = supportsHDR;
    configuration.appendXMLElement(root);
    CalibrationModeResult.value.appendXMLElement(root);
    StandardModeResult.value.appendXMLElement(root);
    AssetInfo.value.appendXMLElement(root);
    CorrelationInfo.value.appendXMLElement(root);
    return root;
}

} // namespace tw
