/*
 * Reads and writes the calibration target: luminance, white point, gamma per channel, gamut and a
 * few options. The nested types convert their fixed-point integers to and from doubles, and the
 * parse and append helpers come in pairs that must stay in step. Parsing reads all known children,
 * while writing follows each Type, so stored values that do not fit the Type are dropped. Sections
 * are written only when present. The conversion setters change numbers only, leaving Type and the
 * present flags to the caller.
 */
#include "tw/TargetSetting.h"

#include "FixedPoint.h"

namespace tw {
namespace {

const char* const kElementName = "TargetSetting";
const char* const kSeparator = "|";

// With this scale 0.3127 is held as 3127.
const double kChromaticityScale = 10000.0;
const double kGammaScale = 100.0;
const double kLutScale = 65535.0;
const double kLut24Scale = 16777215.0;

// Fills x and y only; the other members of the colour keep their value-initialised state.
colour chromaticity(unsigned int x, unsigned int y)
{
    colour c{};
    c.x = fixed_point::fromUnsigned(x, kChromaticityScale);
    c.y = fixed_point::fromUnsigned(y, kChromaticityScale);
    return c;
}

void storeChromaticity(const colour& c, unsigned int& x, unsigned int& y)
{
    x = fixed_point::toUnsigned(c.x, kChromaticityScale);
    y = fixed_point::toUnsigned(c.y, kChromaticityScale);
}

// Brightness and BlackLevel share one form.
void parseLuminance(XMLElement element, property<TargetSetting::luminance_t>& luminance)
{
    // Presence hangs on the Type attribute, so an element that has a Value but no Type does not
    // count.
    luminance.present = element.getAttributeString("Type", luminance.value.Type).isValid();
    element.getUIntValue("Value", luminance.value.Value);
}

// The element is passed by value, but it is a handle: what is appended through the copy ends up in
// the same document.
void appendLuminance(XMLElement root, const char* name, const property<TargetSetting::luminance_t>& luminance)
{
    if (!luminance.present)
        return;
    XMLElement element = root.appendChild(name).setAttributeString("Type", luminance.value.Type);
    // For any other Type the stored number is left out, even if it was parsed.
    if (luminance.value.Type == "Value")
        element.appendChildUInt("Value", luminance.value.Value);
}

} // namespace

colour TargetSetting::white_point_t::coordinate_x() const { return chromaticity(x, y); }

// Has an effect on the output only while Type is "Coordinate"; the method does not switch it.
void TargetSetting::white_point_t::coordinate_x(const colour& c) { storeChromaticity(c, x, y); }

double TargetSetting::gamma_t::gamma_color::formula_x() const
{
    return fixed_point::fromUnsigned(Formula, kGammaScale);
}

void TargetSetting::gamma_t::gamma_color::formula_x(double gamma)
{
    Formula = fixed_point::toUnsigned(gamma, kGammaScale);
}

std::vector<double> TargetSetting::gamma_t::gamma_color::lut_x() const
{
    return fixed_point::fromUnsigned(Lut, kLutScale);
}

void TargetSetting::gamma_t::gamma_color::lut_x(const std::vector<double>& levels)
{
    // Lut and Lut24 are separate tables with separate scales. A level of 1.0 becomes 65535 here
    // and 16777215 in Lut24, so the integers must not be copied from one to the other.
    Lut = fixed_point::toUnsigned(levels, kLutScale);
}

std::vector<double> TargetSetting::gamma_t::gamma_color::lut24_x() const
{
    return fixed_point::fromUnsigned(Lut24, kLut24Scale);
}

void TargetSetting::gamma_t::gamma_color::lut24_x(const std::vector<double>& levels)
{
    Lut24 = fixed_point::toUnsigned(levels, kLut24Scale);
}

double TargetSetting::gamma_t::hlgSystemGamma_x() const
{
    return fixed_point::fromUnsigned(HLGSystemGamma, kGammaScale);
}

void TargetSetting::gamma_t::hlgSystemGamma_x(double gamma)
{
    HLGSystemGamma = fixed_point::toUnsigned(gamma, kGammaScale);
}

bool TargetSetting::gamut_t::isNative() const
{
    // A single zero is enough. With red at 6400 and 3300 but blue at 1500 and 0, the whole gamut
    // counts as native and none of the three primaries is written.
    return Red.x == 0 || Red.y == 0 || Green.x == 0 || Green.y == 0 || Blue.x == 0 || Blue.y == 0;
}

colour TargetSetting::gamut_t::red_x() const { return chromaticity(Red.x, Red.y); }
void TargetSetting::gamut_t::red_x(const colour& c) { storeChromaticity(c, Red.x, Red.y); }
colour TargetSetting::gamut_t::green_x() const { return chromaticity(Green.x, Green.y); }
void TargetSetting::gamut_t::green_x(const colour& c) { storeChromaticity(c, Green.x, Green.y); }
colour TargetSetting::gamut_t::blue_x() const { return chromaticity(Blue.x, Blue.y); }
void TargetSetting::gamut_t::blue_x(const colour& c) { storeChromaticity(c, Blue.x, Blue.y); }

TargetSetting::TargetSetting() : DataObject(2, 1) {}

TargetSetting::~TargetSetting() {}

// Reads every form of curve whatever the Type says, and reports whether the channel's element
// exists at all.
bool TargetSetting::parseGammaElement(XMLElement gamma, const std::string& name, gamma_t::gamma_color& channel)
{
    XMLElement element = gamma.getElement(name);
    element.getAttributeString("Type", channel.Type);
    element.getUIntValue("Formula", channel.Formula);
    element.getUIntArray("Lut", channel.Lut, kSeparator);
    element.getUIntArray("Lut24", channel.Lut24, kSeparator);
    return element.isValid();
}

XMLElement TargetSetting::appendGammaElement(XMLElement gamma, const std::string& name,
                                             const gamma_t::gamma_color& channel) const
{
    XMLElement element = gamma.appendChild(name).setAttributeString("Type", channel.Type);
    // A Type outside these three, such as "PQ", is fully described by the attribute and gets no
    // child.
    if (channel.Type == "Formula") {
        element.appendChildUInt("Formula", channel.Formula);
    } else if (channel.Type == "Lut") {
        element.appendChildUIntArray("Lut", channel.Lut, kSeparator);
    } else if (channel.Type == "Lut24") {
        element.appendChildUIntArray("Lut24", channel.Lut24, kSeparator);
    }
    return element;
}

// Takes only the numbers; the Type attribute that the writer adds is not read back.
void TargetSetting::parseGamutCoordinateElement(XMLElement gamut, const std::string& name, gamut_t::coordinate& primary)
{
    XMLElement element = gamut.getElement(name);
    element.getUIntValue("x", primary.x);
    element.getUIntValue("y", primary.y);
}

XMLElement TargetSetting::appendGamutCoordinateElement(XMLElement gamut, const std::string& name,
                                                       const gamut_t::coordinate& primary) const
{
    // The Type is fixed, since primaries are written only in this form.
    XMLElement element = gamut.appendChild(name).setAttributeString("Type", "Coordinate");
    element.appendChildUInt("x", primary.x);
    element.appendChildUInt("y", primary.y);
    return element;
}

bool TargetSetting::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);

    root.getStringValue("TintwiseVersion", TintwiseVersion);
    root.getStringValue("PresetMode", PresetMode);
    parseLuminance(root.getElement("Brightness"), Brightness);
    parseLuminance(root.getElement("BlackLevel"), BlackLevel);

    XMLElement whitePoint = root.getElement("WhitePoint");
    // Like the luminances, the white point needs a Type attribute to count as present; Gamma and
    // Gamut go by their elements instead.
    WhitePoint.present = whitePoint.getAttributeString("Type", WhitePoint.value.Type).isValid();
    whitePoint.getUIntValue("Temperature", WhitePoint.value.Temperature);
    whitePoint.getUIntValue("x", WhitePoint.value.x);
    whitePoint.getUIntValue("y", WhitePoint.value.y);

    XMLElement gamma = root.getElement("Gamma");
    // The three results are kept in variables on purpose. Chaining the calls with || would stop at
    // the first channel found and leave the others unread.
    const bool red = parseGammaElement(gamma, "Red", Gamma.value.Red);
    const bool green = parseGammaElement(gamma, "Green", Gamma.value.Green);
    const bool blue = parseGammaElement(gamma, "Blue", Gamma.value.Blue);
    gamma.getStringValue("PQHLGClipping", Gamma.value.PQHLGClipping);
    gamma.getUIntValue("HLGSystemGamma", Gamma.value.HLGSystemGamma);
    // One channel is enough, after which the writer puts out all three.
    Gamma.present = red || green || blue;

    XMLElement gamut = root.getElement("Gamut");
    parseGamutCoordinateElement(gamut, "Red", Gamut.value.Red);
    parseGamutCoordinateElement(gamut, "Green", Gamut.value.Green);
    parseGamutCoordinateElement(gamut, "Blue", Gamut.value.Blue);
    gamut.getStringValue("ProfileName", Gamut.value.ProfileName);
    // The clipping value sits one level deeper, in a Value child of GamutClipping, and the writer
    // builds the same nesting.
    gamut.getElement("GamutClipping").getUIntValue("Value", Gamut.value.GamutClipping);
    Gamut.present = gamut.isValid();

    root.getElement("GrayBalance").getUIntValue("Type", GrayBalance);
    root.getStringValue("CreationType", CreationType);
    return true;
}

XMLElement TargetSetting::appendXMLElement(XMLNode& parent) const { return appendWithHDR(parent, supportsHDR); }

// The hdr argument takes the place of supportsHDR for this call and decides only whether
// HLGSystemGamma is written.
XMLElement TargetSetting::appendWithHDR(XMLNode& parent, bool hdr) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));

    root.appendChildString("TintwiseVersion", TintwiseVersion, false);
    root.appendChildString("PresetMode", PresetMode, false);
    appendLuminance(root, "Brightness", Brightness);
    appendLuminance(root, "BlackLevel", BlackLevel);

    if (WhitePoint.present) {
        const white_point_t& wp = WhitePoint.value;
        XMLElement element = root.appendChild("WhitePoint").setAttributeString("Type", wp.Type);
        if (wp.Type == "Temperature") {
            element.appendChildUInt("Temperature", wp.Temperature);
        } else if (wp.Type == "Coordinate") {
            element.appendChildUInt("x", wp.x);
            element.appendChildUInt("y", wp.y);
        }
    }

    if (Gamma.present) {
        const gamma_t& g = Gamma.value;
        XMLElement element = root.appendChild("Gamma");
        appendGammaElement(element, "Red", g.Red);
        appendGammaElement(element, "Green", g.Green);
        appendGammaElement(element, "Blue", g.Blue);
        // Only the red channel's curve decides; the monitor applies one HDR curve to all three.
        if (g.Red.Type == "PQ" || g.Red.Type == "HLG")
            element.appendChildString("PQHLGClipping", g.PQHLGClipping);
        // Does not depend on the curve types, unlike the clipping above.
        if (hdr)
            element.appendChildUInt("HLGSystemGamma", g.HLGSystemGamma);
    }

    if (Gamut.present) {
        const gamut_t& g = Gamut.value;
        XMLElement element = root.appendChild("Gamut");
        // Leaving out the primaries is how a native gamut is expressed, while the profile name and
        // clipping are still handled below.
        if (!g.isNative()) {
            appendGamutCoordinateElement(element, "Red", g.Red);
            appendGamutCoordinateElement(element, "Green", g.Green);
            appendGamutCoordinateElement(element, "Blue", g.Blue);
        }
        if (!g.ProfileName.empty())
            element.appendChildString("ProfileName", g.ProfileName);
        element.appendChild("GamutClipping").appendChildUInt("Value", g.GamutClipping);
    }

    // The number goes into a child element named Type, not an attribute, matching how the parser
    // reads it.
    if (GrayBalance.present)
        root.appendChild("GrayBalance").appendChildUInt("Type", GrayBalance.value);
    root.appendChildString("CreationType", CreationType, false);
    return root;
}

} // namespace tw
