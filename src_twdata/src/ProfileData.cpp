/*
 * Reads and writes a display profile's description, its five measured colours and its three target
 * curves. The measured colours are one unit: they are present only as a complete set, and are
 * written only then. Each curve stands alone, and its Type says whether its content is a single
 * number or a table. All numbers use the same fixed-point scale of 1e6.
 */
#include "tw/ProfileData.h"

#include <utility>

#include "FixedPoint.h"

namespace tw {
namespace {

const char* const kElementName = "ProfileData";
const char* const kSeparator = "|";
const double kScale = 1e6;

} // namespace

double ProfileData::target_curve::formula_x() const { return fixed_point::fromUnsigned(Formula, kScale); }

// Stores the number but leaves Type alone; appendTargetCurve uses Formula only when Type is
// "Formula". A gamma of 2.2 is held as 2200000.
void ProfileData::target_curve::formula_x(double gamma) { Formula = fixed_point::toUnsigned(gamma, kScale); }

std::vector<double> ProfileData::target_curve::lut_x() const { return fixed_point::fromUnsigned(Lut, kScale); }

void ProfileData::target_curve::lut_x(const std::vector<double>& levels)
{
    Lut = fixed_point::toUnsigned(levels, kScale);
}

ProfileData::ProfileData() : DataObject(2, 0) {}

ProfileData::~ProfileData() {}

// Does not look at MeasuredXYZ.present, so callers who need to know whether the set is complete
// must test it themselves.
PrimaryColours ProfileData::measuredXYZ_x() const
{
    const measured_xyz& m = MeasuredXYZ.value;
    PrimaryColours colours;
    colours.red = fixed_point::xyzFromUnsigned(m.Red, kScale);
    colours.green = fixed_point::xyzFromUnsigned(m.Green, kScale);
    colours.blue = fixed_point::xyzFromUnsigned(m.Blue, kScale);
    colours.white = fixed_point::xyzFromUnsigned(m.White, kScale);
    colours.black = fixed_point::xyzFromUnsigned(m.Black, kScale);
    return colours;
}

// Replaces all five colours at once, which is why it may mark the set as present.
void ProfileData::measuredXYZ_x(const PrimaryColours& colours)
{
    measured_xyz& m = MeasuredXYZ.value;
    m.Red = fixed_point::xyzToUnsigned(colours.red, kScale);
    m.Green = fixed_point::xyzToUnsigned(colours.green, kScale);
    m.Blue = fixed_point::xyzToUnsigned(colours.blue, kScale);
    m.White = fixed_point::xyzToUnsigned(colours.white, kScale);
    m.Black = fixed_point::xyzToUnsigned(colours.black, kScale);
    MeasuredXYZ.present = true;
}

void ProfileData::parseTargetCurve(const std::string& name, XMLElement& parent, property<target_curve>& curve)
{
    XMLElement element = parent.getElement(name);
    // The Type attribute decides presence, because without it the element's content could not be
    // interpreted.
    curve.present = element.getAttributeString("Type", curve.value.Type).isValid();
    if (curve.value.Type == "Formula") {
        // The number is the text of the curve element itself, not of a child, and the table in the
        // other branch is read the same way.
        element.getUIntValue(curve.value.Formula);
    } else if (curve.value.Type == "Lut") {
        element.getUIntArray(curve.value.Lut, kSeparator);
    }
}

XMLElement ProfileData::appendTargetCurve(const std::string& name, XMLElement& parent,
                                          const property<target_curve>& curve) const
{
    // An absent curve adds nothing to the parent, and the caller gets a default-constructed
    // handle.
    if (!curve.present)
        return XMLElement();
    const target_curve& c = curve.value;
    XMLElement element;
    if (c.Type == "Formula") {
        element = parent.appendChildUInt(name, c.Formula);
    } else if (c.Type == "Lut") {
        element = parent.appendChildUIntArray(name, c.Lut, kSeparator);
    } else {
        // A Type with no content of its own still gets an element, so the Type is not lost.
        element = parent.appendChild(name);
    }
    return element.setAttributeString("Type", c.Type);
}

bool ProfileData::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    root.getStringValue("Description", Description);

    measured_xyz& m = MeasuredXYZ.value;
    // Maps each Color name to the list it fills. The writer has the same table and the names must
    // agree in both.
    const std::pair<const char*, std::vector<unsigned int>*> colours[] = {
        {"Red", &m.Red}, {"Green", &m.Green}, {"Blue", &m.Blue}, {"White", &m.White}, {"Black", &m.Black}};
    for (XMLElement element : root.getElements("MeasuredXYZ")) {
        // Declared inside the loop so that an element without a Color attribute cannot inherit the
        // previous one's name. A name outside the table matches nothing and is skipped.
        std::string colourName;
        element.getAttributeString("Color", colourName);
        for (const auto& entry : colours) {
            if (colourName == entry.first)
                element.getUIntArray(*entry.second, kSeparator);
        }
    }
    // Starts as true and is cleared by any colour that does not have exactly three numbers, so
    // four good colours and one empty list count as absent.
    MeasuredXYZ.present = true;
    for (const auto& entry : colours) {
        if (entry.second->size() != 3)
            MeasuredXYZ.present = false;
    }

    parseTargetCurve("RedTargetCurve", root, RedTargetCurve);
    parseTargetCurve("GreenTargetCurve", root, GreenTargetCurve);
    parseTargetCurve("BlueTargetCurve", root, BlueTargetCurve);
    return true;
}

XMLElement ProfileData::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    root.appendChildString("Description", Description, false);
    if (MeasuredXYZ.present) {
        const measured_xyz& m = MeasuredXYZ.value;
        const std::pair<const char*, const std::vector<unsigned int>*> colours[] = {
            {"Red", &m.Red}, {"Green", &m.Green}, {"Blue", &m.Blue}, {"White", &m.White}, {"Black", &m.Black}};
        for (const auto& entry : colours) {
            // The five elements share one name and are told apart by this attribute alone.
            root.appendChildUIntArray("MeasuredXYZ", *entry.second, kSeparator)
                .setAttributeString("Color", entry.first);
        }
    }
    appendTargetCurve("RedTargetCurve", root, RedTargetCurve);
    appendTargetCurve("GreenTargetCurve", root, GreenTargetCurve);
    appendTargetCurve("BlueTargetCurve", root, BlueTargetCurve);
    return root;
}

} // namespace tw
