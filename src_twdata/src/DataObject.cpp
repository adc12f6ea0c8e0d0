/*
 * Supplies the text entry points and version handling shared by the records. Text goes through a
 * temporary XMLDocument to the record's own parseXMLElement or appendXMLElement, which in turn
 * call the helpers below for the root element and its version.
 */
#include "tw/DataObject.h"

#include <tinyxml2.h>

#include "tw/XMLDocument.h"

namespace tw {

DataObject::DataObject(unsigned int versionNumber, unsigned int minorVersionNumber) : supportsHDR(false)
{
    // Only the values are set, not the flags; appendVersionAttribute reads the values, so a new
    // record still writes its version.
    version.value = versionNumber;
    minorVersion.value = minorVersionNumber;
}

DataObject::~DataObject() {}

bool DataObject::parseXMLString(const std::string& text)
{
    XMLDocument document;
    if (!document.parseXMLString(text))
        return false;
    return parseXMLElement(document.rootElement());
}

std::string DataObject::toXMLString(bool withDeclaration, bool indented) const
{
    XMLDocument document;
    appendXMLElement(document);
    return document.toXMLString(withDeclaration, indented);
}

XMLElement DataObject::appendRootXMLElement(const std::string& name, XMLNode& parent) const
{
    // A document parent goes through a wrapping XMLDocument, whose appendChild creates the top
    // element; other parents are treated as elements.
    if (parent.type() == 1) {
        XMLDocument document(parent.get()->ToDocument());
        return document.appendChild(name);
    }
    return XMLElement(parent.get()).appendChild(name);
}

XMLElement DataObject::appendVersionAttribute(XMLElement element) const
{
    element.setAttributeUInt("Version", version.value);
    element.setAttributeUInt("MinorVersion", minorVersion.value);
    return element;
}

void DataObject::parseVersionAttribute(XMLElement element)
{
    element.getAttributeUInt("Version", version);
    element.getAttributeUInt("MinorVersion", minorVersion);
}

} // namespace tw
