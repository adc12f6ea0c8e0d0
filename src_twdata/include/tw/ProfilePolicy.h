// How the ICC profile of a colour mode is made: update rule, naming, profile version, tone-curve form, switches.
#pragma once

#include <string>

#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {

class ProfilePolicy : public DataObject {
public:
    ProfilePolicy();
    ~ProfilePolicy() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;

    property<std::string> UpdateRule;
    // The three texts live inside "UpdateRule" and are written only with it.
    property<std::string> ProfileDescription;
    property<std::string> ProfileName;
    property<std::string> Content;
    property<std::string> ProfileVersion;
    property<std::string> ToneCurve;
    property<bool> ReflectBlackLevels;
    property<bool> Create3DLut;
    property<bool> CreateLuminanceTag;
};

} // namespace tw
