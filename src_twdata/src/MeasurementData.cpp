/*
 * Converts a list of measurements to and from XML, where one item may carry device values and
 * colour values side by side. Reading keeps an item if at least one of its lists could be read, at
 * any length. Writing is stricter and emits only lists with the full number of components, so
 * incomplete data stays in memory but not in the output.
 */
#include "tw/MeasurementData.h"

#include <utility>

namespace tw {
namespace {

const char* const kElementName = "MeasurementData";
const char* const kSeparator = "|";

} // namespace

MeasurementData::MeasurementData() : DataArrayObject<MeasurementDataObject>(2, 0) {}

MeasurementData::~MeasurementData() {}

bool MeasurementData::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    items.value.clear();
    items.present = true;
    for (XMLElement element : root.getElements("Measurements")) {
        MeasurementDataObject item;
        bool any = false;
        // The |= operator does not short-circuit, so the remaining lists are read even after one
        // was found; a logical || chain would stop at the first.
        any |= element.getUIntArray("RGB", item.RGB, kSeparator).isValid();
        any |= element.getUIntArray("CMYK", item.CMYK, kSeparator).isValid();
        // Signed from here on, since values such as CIELAB a and b can be negative.
        any |= element.getIntArray("XYZ", item.XYZ, kSeparator).isValid();
        any |= element.getIntArray("CIELAB", item.CIELAB, kSeparator).isValid();
        any |= element.getIntArray("PQR", item.PQR, kSeparator).isValid();
        if (any)
            items.value.push_back(std::move(item));
    }
    return true;
}

XMLElement MeasurementData::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    for (const MeasurementDataObject& item : items.value) {
        const bool rgb = item.RGB.size() == 3;
        const bool cmyk = item.CMYK.size() == 4;
        const bool xyz = item.XYZ.size() == 3;
        const bool lab = item.CIELAB.size() == 3;
        const bool pqr = item.PQR.size() == 3;
        // Decided before the element is created, so no empty Measurements is written. An item with
        // three RGB and two XYZ values is written with RGB alone.
        if (!(rgb || cmyk || xyz || lab || pqr))
            continue;
        XMLElement element = root.appendChild("Measurements");
        if (rgb)
            element.appendChildUIntArray("RGB", item.RGB, kSeparator);
        if (cmyk)
            element.appendChildUIntArray("CMYK", item.CMYK, kSeparator);
        if (xyz)
            element.appendChildIntArray("XYZ", item.XYZ, kSeparator);
        if (lab)
            element.appendChildIntArray("CIELAB", item.CIELAB, kSeparator);
        if (pqr)
            element.appendChildIntArray("PQR", item.PQR, kSeparator);
    }
    return root;
}

} // namespace tw
