/*
 * Reads and writes the StandardModeResult element, a thin wrapper around one MeasurementData
 * object.
 */
#include "tw/StandardModeResult.h"

namespace tw {
namespace {

const char* const kElementName = "StandardModeResult";

} // namespace

StandardModeResult::StandardModeResult() : DataObject(1, 0) {}

StandardModeResult::~StandardModeResult() {}

bool StandardModeResult::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    // A refused measurement clears the flag but does not fail the parse.
    MeasurementData.present = MeasurementData.value.parseXMLElement(root.getElement("MeasurementData"));
    return true;
}

XMLElement StandardModeResult::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    // Skips the child entirely when absent, so no empty MeasurementData element appears.
    if (MeasurementData.present)
        MeasurementData.value.appendXMLElement(root);
    return root;
}

} // namespace tw
