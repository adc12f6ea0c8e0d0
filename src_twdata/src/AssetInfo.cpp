/*
 * Reads and writes a record of eight optional texts by walking one table of element names and
 * members in both directions, so parsing and writing share the same names.
 */
#include "tw/AssetInfo.h"

#include <utility>

namespace tw {
namespace {

const char* const kElementName = "AssetInfo";

using Field = property<std::string> AssetInfo::*;
// Member pointers let the loops reach the fields of whichever object is being handled. Row order
// is the order of the written elements, and a field without a row is neither read nor written.
const std::pair<const char*, Field> kFields[] = {
    {"Asset1", &AssetInfo::Asset1}, {"Asset2", &AssetInfo::Asset2}, {"Asset3", &AssetInfo::Asset3},
    {"Asset4", &AssetInfo::Asset4}, {"Asset5", &AssetInfo::Asset5}, {"Asset6", &AssetInfo::Asset6},
    {"Asset7", &AssetInfo::Asset7}, {"Asset8", &AssetInfo::Asset8},
};

} // namespace

AssetInfo::AssetInfo() : DataObject(1, 0) {}

AssetInfo::~AssetInfo() {}

bool AssetInfo::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    for (const auto& field : kFields)
        root.getStringValue(field.first, this->*field.second);
    return true;
}

XMLElement AssetInfo::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    for (const auto& field : kFields)
        root.appendChildString(field.first, this->*field.second, false);
    return root;
}

} // namespace tw
