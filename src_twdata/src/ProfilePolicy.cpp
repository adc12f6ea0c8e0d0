/*
 * Reads and writes the ProfilePolicy element, which states how profiles are to be created and
 * updated. The names and content of the update rule live inside a nested UpdateRule element, and
 * the remaining options sit directly under the root. In memory they are all plain members side by
 * side, so the nesting exists only in the XML.
 */
#include "tw/ProfilePolicy.h"

namespace tw {
namespace {

const char* const kElementName = "ProfilePolicy";

} // namespace

ProfilePolicy::ProfilePolicy() : DataObject(2, 0) {}

ProfilePolicy::~ProfilePolicy() {}

bool ProfilePolicy::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    XMLElement updateRule = root.getElement("UpdateRule");
    // UpdateRule holds just the Type attribute of the element; its children go to separate
    // members.
    updateRule.getAttributeString("Type", UpdateRule);
    updateRule.getStringValue("ProfileDescription", ProfileDescription);
    updateRule.getStringValue("ProfileName", ProfileName);
    updateRule.getStringValue("Content", Content);
    root.getStringValue("ProfileVersion", ProfileVersion);
    root.getStringValue("ToneCurve", ToneCurve);
    root.getBoolValue("ReflectBlackLevels", ReflectBlackLevels);
    root.getBoolValue("Create3DLut", Create3DLut);
    root.getBoolValue("CreateLuminanceTag", CreateLuminanceTag);
    return true;
}

XMLElement ProfilePolicy::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    // Guards the children as well: a ProfileName set while UpdateRule is not present is not
    // written, since there is no element to hold it.
    if (UpdateRule.present) {
        XMLElement updateRule = root.appendChild("UpdateRule").setAttributeString("Type", UpdateRule.value);
        updateRule.appendChildString("ProfileDescription", ProfileDescription, false);
        updateRule.appendChildString("ProfileName", ProfileName, false);
        updateRule.appendChildString("Content", Content, false);
    }
    root.appendChildString("ProfileVersion", ProfileVersion, false);
    root.appendChildString("ToneCurve", ToneCurve, false);
    root.appendChildBool("ReflectBlackLevels", ReflectBlackLevels, false);
    root.appendChildBool("Create3DLut", Create3DLut, false);
    root.appendChildBool("CreateLuminanceTag", CreateLuminanceTag, false);
    return root;
}

} // namespace tw
