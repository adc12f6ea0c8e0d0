/*
 * Reads and writes three optional texts that tie a sensor correlation to its reference sensor and
 * date, refusing an element of another name.
 */
#include "tw/CorrelationInfo.h"

namespace tw {
namespace {

const char* const kElementName = "CorrelationInfo";

} // namespace

CorrelationInfo::CorrelationInfo() : DataObject(1, 0) {}

CorrelationInfo::~CorrelationInfo() {}

bool CorrelationInfo::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    // Runs after the name check, so the version numbers of a rejected element do not overwrite
    // those of this record.
    parseVersionAttribute(root);
    root.getStringValue("ReferenceSensorID", ReferenceSensorID);
    root.getStringValue("ReferenceSensorSerial", ReferenceSensorSerial);
    root.getStringValue("CorrelationDate", CorrelationDate);
    return true;
}

XMLElement CorrelationInfo::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    root.appendChildString("ReferenceSensorID", ReferenceSensorID, false);
    root.appendChildString("ReferenceSensorSerial", ReferenceSensorSerial, false);
    root.appendChildString("CorrelationDate", CorrelationDate, false);
    return root;
}

} // namespace tw
