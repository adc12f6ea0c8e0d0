// Eight free texts a monitor carries for asset management.
#pragma once

#include <string>

#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {

// Keeps each text in a property, whose presence flag tells an absent text from an empty one, and
// relies on the DataObject base to read or write the whole record as a string.
class AssetInfo : public DataObject {
public:
    AssetInfo();
    ~AssetInfo() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;

    property<std::string> Asset1;
    property<std::string> Asset2;
    property<std::string> Asset3;
    property<std::string> Asset4;
    property<std::string> Asset5;
    property<std::string> Asset6;
    property<std::string> Asset7;
    property<std::string> Asset8;
};

} // namespace tw
