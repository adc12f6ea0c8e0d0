/*
 * Reads and writes the brightness, white point, gamma and gamut settings of the ParameterSetting
 * element. Parsing takes whatever children it finds, whereas writing lets each section's Type
 * decide which of them go out. A value whose Type does not match is thus kept in memory but lost
 * in a round trip through XML. The HDR choice is passed to the writer as an argument, with
 * supportsHDR as the default.
 */
#include "tw/ParameterSetting.h"

#include "FixedPoint.h"

namespace tw {
namespace {

const char* const kElementName = "ParameterSetting";
const double kGammaScale = 100.0;

} // namespace

double ParameterSetting::gamma_t::value_x() const { return fixed_point::fromUnsigned(Value, kGammaScale); }

// Changes the number only. A gamma of 2.2 is stored as 220, but it is written only while Type is
// "Value".
void ParameterSetting::gamma_t::value_x(double gamma) { Value = fixed_point::toUnsigned(gamma, kGammaScale); }

double ParameterSetting::gamma_t::hlgSystemGamma_x() const
{
    return fixed_point::fromUnsigned(HLGSystemGamma, kGammaScale);
}

void ParameterSetting::gamma_t::hlgSystemGamma_x(double gamma)
{
    HLGSystemGamma = fixed_point::toUnsigned(gamma, kGammaScale);
}

ParameterSetting::ParameterSetting() : DataObject(2, 0) {}

ParameterSetting::~ParameterSetting() {}

bool ParameterSetting::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);

    XMLElement brightness = root.getElement("Brightness");
    brightness.getAttributeString("Type", Brightness.value.Type);
    brightness.getUIntValue("Value", Brightness.value.Value);
    // Presence follows the element itself, not its Type or its children.
    Brightness.present = brightness.isValid();

    XMLElement whitePoint = root.getElement("WhitePoint");
    whitePoint.getAttributeString("Type", WhitePoint.value.Type);
    whitePoint.getUIntValue("Temperature", WhitePoint.value.Temperature);
    whitePoint.getStringValue("Fixed", WhitePoint.value.Fixed);
    WhitePoint.present = whitePoint.isValid();

    XMLElement gamma = root.getElement("Gamma");
    gamma.getAttributeString("Type", Gamma.value.Type);
    gamma.getUIntValue("Value", Gamma.value.Value);
    gamma.getStringValue("Fixed", Gamma.value.Fixed);
    gamma.getStringValue("PQHLGClipping", Gamma.value.PQHLGClipping);
    gamma.getUIntValue("HLGSystemGamma", Gamma.value.HLGSystemGamma);
    Gamma.present = gamma.isValid();

    XMLElement gamut = root.getElement("Gamut");
    gamut.getAttributeString("Type", Gamut.value.Type);
    gamut.getStringValue("Fixed", Gamut.value.Fixed);
    gamut.getUIntValue("Clipping", Gamut.value.Clipping);
    Gamut.present = gamut.isValid();
    return true;
}

XMLElement ParameterSetting::appendXMLElement(XMLNode& parent) const { return appendWithHDR(parent, supportsHDR); }

// All four sections are written without regard to their present flags. The hdr argument replaces
// supportsHDR for this call and affects only HLGSystemGamma.
XMLElement ParameterSetting::appendWithHDR(XMLNode& parent, bool hdr) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));

    const brightness_t& b = Brightness.value;
    root.appendChild("Brightness").setAttributeString("Type", b.Type).appendChildUInt("Value", b.Value);

    const white_point_t& wp = WhitePoint.value;
    XMLElement whitePoint = root.appendChild("WhitePoint").setAttributeString("Type", wp.Type);
    // Any other Type leaves the element with its attribute alone.
    if (wp.Type == "Temperature") {
        whitePoint.appendChildUInt("Temperature", wp.Temperature);
    } else if (wp.Type == "Fixed") {
        whitePoint.appendChildString("Fixed", wp.Fixed);
    }

    const gamma_t& g = Gamma.value;
    XMLElement gamma = root.appendChild("Gamma").setAttributeString("Type", g.Type);
    if (g.Type == "Value") {
        gamma.appendChildUInt("Value", g.Value);
    } else if (g.Type == "Fixed") {
        gamma.appendChildString("Fixed", g.Fixed);
        // The clipping mode is tied to these two fixed curves; for other fixed names it is left
        // out even if a value is stored.
        if (g.Fixed == "HLG" || g.Fixed == "PQ")
            gamma.appendChildString("PQHLGClipping", g.PQHLGClipping);
    }
    // Independent of the gamma Type, so the system gamma can accompany a plain "Value" gamma too.
    if (hdr)
        gamma.appendChildUInt("HLGSystemGamma", g.HLGSystemGamma);

    const gamut_t& gm = Gamut.value;
    XMLElement gamut = root.appendChild("Gamut").setAttributeString("Type", gm.Type);
    if (gm.Type == "Fixed")
        gamut.appendChildString("Fixed", gm.Fixed);
    // Unlike the fixed gamut name, this is written for every Type.
    gamut.appendChildUInt("Clipping", gm.Clipping);
    return root;
}

} // namespace tw
