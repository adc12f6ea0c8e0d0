// Base of every versioned record: Version numbers, the HDR flag, and reading or writing a whole record as text.
#pragma once

#include <string>

#include "tw/XMLElement.h"
#include "tw/XMLNode.h"
#include "tw/property.h"

namespace tw {

class DataObject {
public:
    DataObject(unsigned int version, unsigned int minorVersion);
    virtual ~DataObject();

    // Reads the record from its root element; false (record unchanged) for a root of another name.
    virtual bool parseXMLElement(XMLElement root) = 0;
    // Writes the record as the new last child of a document or element; returns the record's root.
    virtual XMLElement appendXMLElement(XMLNode& parent) const = 0;

    // False for text that is not well-formed XML or holds another record; the record is then unchanged.
    bool parseXMLString(const std::string& text);
    std::string toXMLString(bool withDeclaration, bool indented) const;

    XMLElement appendRootXMLElement(const std::string& name, XMLNode& parent) const;
    XMLElement appendVersionAttribute(XMLElement element) const;
    void parseVersionAttribute(XMLElement element);

    property<unsigned int> version;
    property<unsigned int> minorVersion;
    // Only set records write their HLG system gamma; containers hand their flag to their parts.
    bool supportsHDR;
};

} // namespace tw
