// Handle on one XML element with typed getters and appenders that chain; a miss yields an invalid handle.
#pragma once

#include <string>
#include <vector>

#include "tw/XMLNode.h"
#include "tw/property.h"

namespace tinyxml2 {
// Naming the parser's class is enough for the pointers used below, so this header does not pull in
// tinyxml2.
class XMLElement;
}

namespace tw {

// Copies are cheap and refer to the same element, because the class adds no data to the node
// pointer inherited from XMLNode. That pointer does not keep the tree alive:
// DataObject::parseXMLString, for one, holds its XMLDocument until the record has taken its values
// from the handles.
class XMLElement : public XMLNode {
public:
    XMLElement();
    // Accepts the general node type, which lets DataObject::appendRootXMLElement wrap whatever
    // parent node it was given.
    explicit XMLElement(tinyxml2::XMLNode* node);

    // Records compare this with their own element name before reading, so it decides whether their
    // parseXMLElement accepts the handle.
    std::string elementName() const;
    // Lookups must stay callable on an invalid handle: ColorModeSettings chains
    // getElement("Target").getElement("TargetSetting") with no check in between.
    XMLElement getElement(const std::string& name);
    std::vector<XMLElement> getElements(const std::string& name);

    // Plain getters: the result is this element, or invalid when there was nothing to read.
    XMLElement getStringValue(std::string& out);
    XMLElement getIntValue(int& out);
    XMLElement getUIntValue(unsigned int& out);
    XMLElement getBoolValue(bool& out);
    // The records use "|" as separator, so "255|128|0" holds three numbers. The length is not part
    // of the contract; callers that need a fixed count test it themselves.
    XMLElement getIntArray(std::vector<int>& out, const std::string& separator);
    XMLElement getUIntArray(std::vector<unsigned int>& out, const std::string& separator);

    // With a name, the value is looked up in the child of that name. MeasurementData calls
    // isValid() on the result to learn whether a list was there.
    XMLElement getStringValue(const std::string& name, std::string& out);
    XMLElement getIntValue(const std::string& name, int& out);
    XMLElement getUIntValue(const std::string& name, unsigned int& out);
    XMLElement getBoolValue(const std::string& name, bool& out);
    XMLElement getIntArray(const std::string& name, std::vector<int>& out, const std::string& separator);
    XMLElement getUIntArray(const std::string& name, std::vector<unsigned int>& out, const std::string& separator);

    // Property getters: as the plain ones, and the flag tells whether a value was found.
    XMLElement getStringValue(property<std::string>& out);
    XMLElement getIntValue(property<int>& out);
    XMLElement getUIntValue(property<unsigned int>& out);
    XMLElement getBoolValue(property<bool>& out);
    XMLElement getIntArray(property<std::vector<int>>& out, const std::string& separator);
    XMLElement getUIntArray(property<std::vector<unsigned int>>& out, const std::string& separator);

    // The flag stored here is what the property appenders consult later, so a value missing on
    // reading can stay missing on writing.
    XMLElement getStringValue(const std::string& name, property<std::string>& out);
    XMLElement getIntValue(const std::string& name, property<int>& out);
    XMLElement getUIntValue(const std::string& name, property<unsigned int>& out);
    XMLElement getBoolValue(const std::string& name, property<bool>& out);
    XMLElement getIntArray(const std::string& name, property<std::vector<int>>& out, const std::string& separator);
    XMLElement getUIntArray(const std::string& name, property<std::vector<unsigned int>>& out,
                            const std::string& separator);

    XMLElement getAttributeString(const std::string& name, std::string& out);
    XMLElement getAttributeInt(const std::string& name, int& out);
    XMLElement getAttributeUInt(const std::string& name, unsigned int& out);
    XMLElement getAttributeString(const std::string& name, property<std::string>& out);
    XMLElement getAttributeInt(const std::string& name, property<int>& out);
    XMLElement getAttributeUInt(const std::string& name, property<unsigned int>& out);

    // Setters return this same handle, valid or not.
    XMLElement setAttributeString(const std::string& name, const std::string& value);
    // Returning the same handle allows appendChild("ColorMode").setAttributeString(...) to yield
    // the new ColorMode element, ready for its children.
    XMLElement setAttributeInt(const std::string& name, const int& value);
    XMLElement setAttributeUInt(const std::string& name, const unsigned int& value);

    // Appenders return the new child.
    XMLElement appendChild(const std::string& name);
    // Plain values carry no presence flag, so the caller decides beforehand whether to write;
    // CalibrationModeResult tests the EmulationLUT name for emptiness first.
    XMLElement appendChildString(const std::string& name, const std::string& text);
    XMLElement appendChildInt(const std::string& name, const int& value);
    XMLElement appendChildUInt(const std::string& name, const unsigned int& value);
    XMLElement appendChildBool(const std::string& name, const bool& value);
    XMLElement appendChildIntArray(const std::string& name, const std::vector<int>& values,
                                   const std::string& separator);
    XMLElement appendChildUIntArray(const std::string& name, const std::vector<unsigned int>& values,
                                    const std::string& separator);

    // Absent properties write an empty element when emptyWhenAbsent is set, else nothing.
    XMLElement appendChildString(const std::string& name, const property<std::string>& value, bool emptyWhenAbsent);
    XMLElement appendChildInt(const std::string& name, const property<int>& value, bool emptyWhenAbsent);
    XMLElement appendChildUInt(const std::string& name, const property<unsigned int>& value, bool emptyWhenAbsent);
    XMLElement appendChildBool(const std::string& name, const property<bool>& value, bool emptyWhenAbsent);
    // Absent lists write nothing.
    XMLElement appendChildIntArray(const std::string& name, const property<std::vector<int>>& values,
                                   const std::string& separator);
    // Differs from the plain form in the type of the list alone: passing list.value instead of the
    // property would bypass the presence check.
    XMLElement appendChildUIntArray(const std::string& name, const property<std::vector<unsigned int>>& values,
                                    const std::string& separator);

private:
    tinyxml2::XMLElement* element() const;
    // The element's text when it has a non-empty one, else null.
    const char* numberText() const;
};

} // namespace tw
