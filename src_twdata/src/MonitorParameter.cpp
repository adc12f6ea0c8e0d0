/*
 * Holds the adjustment values of a monitor, converting them between stored integers and doubles
 * and moving them to and from XML. The state everything LUT-related depends on is isHDRLUT, which
 * selects both the expected length and the scale of the three tables. Hue, saturation and
 * lightness are driven by a table of member pointers, so parsing and writing walk the same names
 * in the same order. Arrays of the wrong length stay in memory but are neither marked present by
 * the parser nor written.
 */
#include "tw/MonitorParameter.h"

#include "FixedPoint.h"

namespace tw {
namespace {

const char* const kElementName = "MonitorParameter";
const char* const kSeparator = "|";
const double kGainScale = 1e6;
const double kMatrixScale = 1e6;
const double kHLGScale = 100.0;
const std::size_t kMatrixSize = 9;

// One group of six axis values, in the order red, green, blue, cyan, magenta, yellow.
struct AxisGroup {
    const char* suffix;
    // Each slot must line up with the same index in kAxisColours, since the element name is built
    // from that colour plus the suffix. Swapping two entries in one table only would file values
    // under the wrong colour.
    int MonitorParameter::*values[6];
    // One flag covers the whole group; there is no record of which of the six values were found.
    bool MonitorParameter::*flag;
};

const AxisGroup kAxisGroups[] = {
    {"Hue",
     {&MonitorParameter::RedHue, &MonitorParameter::GreenHue, &MonitorParameter::BlueHue, &MonitorParameter::CyanHue,
      &MonitorParameter::MagentaHue, &MonitorParameter::YellowHue},
     &MonitorParameter::huePresent},
    {"Saturation",
     {&MonitorParameter::RedSaturation, &MonitorParameter::GreenSaturation, &MonitorParameter::BlueSaturation,
      &MonitorParameter::CyanSaturation, &MonitorParameter::MagentaSaturation, &MonitorParameter::YellowSaturation},
     &MonitorParameter::saturationPresent},
    {"Lightness",
     {&MonitorParameter::RedLightness, &MonitorParameter::GreenLightness, &MonitorParameter::BlueLightness,
      &MonitorParameter::CyanLightness, &MonitorParameter::MagentaLightness, &MonitorParameter::YellowLightness},
     &MonitorParameter::lightnessPresent},
};

const char* const kAxisColours[6] = {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"};

// Stores and marks in one step, so a value set through an accessor counts as present.
void storeUnsigned(property<unsigned int>& field, double x, double scale)
{
    field.value = fixed_point::toUnsigned(x, scale);
    field.present = true;
}

// The length is not checked here. A table that does not match expectedLUTLength is still marked
// present, but appendXMLElement leaves it out.
void storeLUT(property<std::vector<unsigned int>>& lut, const std::vector<double>& levels, double scale)
{
    lut.value = fixed_point::toUnsigned(levels, scale);
    lut.present = true;
}

} // namespace

MonitorParameter::MonitorParameter() : DataObject(4, 0) {}

MonitorParameter::~MonitorParameter() {}

// Only the value 1 selects the long form; any other number means 256 entries. The present flag of
// isHDRLUT is not consulted.
std::size_t MonitorParameter::expectedLUTLength() const { return isHDRLUT.value == 1 ? 1024 : 256; }

// Must follow the same condition as expectedLUTLength. Stored integers carry no scale of their
// own, so set isHDRLUT before storing levels: 0.5 stored at 1e6 is 500000, which would read as
// 0.0005 once the scale becomes 1e9.
double MonitorParameter::lutScale() const { return isHDRLUT.value == 1 ? 1e9 : 1e6; }

std::vector<double> MonitorParameter::redLUT_x() const { return fixed_point::fromUnsigned(RedLUT.value, lutScale()); }
void MonitorParameter::redLUT_x(const std::vector<double>& levels) { storeLUT(RedLUT, levels, lutScale()); }
std::vector<double> MonitorParameter::greenLUT_x() const
{
    return fixed_point::fromUnsigned(GreenLUT.value, lutScale());
}
void MonitorParameter::greenLUT_x(const std::vector<double>& levels) { storeLUT(GreenLUT, levels, lutScale()); }
std::vector<double> MonitorParameter::blueLUT_x() const { return fixed_point::fromUnsigned(BlueLUT.value, lutScale()); }
void MonitorParameter::blueLUT_x(const std::vector<double>& levels) { storeLUT(BlueLUT, levels, lutScale()); }

// At scale 100 a gamma of 1.2 is held as 120.
double MonitorParameter::hlgSystemGamma_x() const { return fixed_point::fromUnsigned(HLGSystemGamma.value, kHLGScale); }
void MonitorParameter::hlgSystemGamma_x(double gamma) { storeUnsigned(HLGSystemGamma, gamma, kHLGScale); }

double MonitorParameter::redGain_x() const { return fixed_point::fromUnsigned(RedGain.value, kGainScale); }
void MonitorParameter::redGain_x(double gain) { storeUnsigned(RedGain, gain, kGainScale); }
double MonitorParameter::greenGain_x() const { return fixed_point::fromUnsigned(GreenGain.value, kGainScale); }
void MonitorParameter::greenGain_x(double gain) { storeUnsigned(GreenGain, gain, kGainScale); }
double MonitorParameter::blueGain_x() const { return fixed_point::fromUnsigned(BlueGain.value, kGainScale); }
void MonitorParameter::blueGain_x(double gain) { storeUnsigned(BlueGain, gain, kGainScale); }

// Converts however many coefficients are stored, so the result has nine entries only if the stored
// matrix does.
std::vector<double> MonitorParameter::emulationMatrix_x() const
{
    std::vector<double> coefficients;
    coefficients.reserve(EmulationMatrix.value.size());
    for (int stored : EmulationMatrix.value)
        coefficients.push_back(fixed_point::fromSigned(stored, kMatrixScale));
    return coefficients;
}

void MonitorParameter::emulationMatrix_x(const std::vector<double>& coefficients)
{
    // The loop below appends, so the old coefficients have to go first or the matrix would grow
    // with every call.
    EmulationMatrix.value.clear();
    for (double c : coefficients)
        EmulationMatrix.value.push_back(fixed_point::toSigned(c, kMatrixScale));
    // Set for any length, even an empty list; the check against kMatrixSize happens when writing.
    EmulationMatrix.present = true;
}

bool MonitorParameter::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    root.getUIntValue("Brightness", Brightness);
    root.getUIntValue("Contrast", Contrast);
    // Has to be read before expectedLUTLength is called below, because that length depends on it.
    root.getUIntValue("isHDRLUT", isHDRLUT);
    root.getUIntArray("RedLUT", RedLUT, kSeparator);
    root.getUIntArray("GreenLUT", GreenLUT, kSeparator);
    root.getUIntArray("BlueLUT", BlueLUT, kSeparator);
    // A LUT of the wrong length for its form is kept in memory but not taken as present.
    const std::size_t length = expectedLUTLength();
    for (property<std::vector<unsigned int>>* lut : {&RedLUT, &GreenLUT, &BlueLUT}) {
        // With isHDRLUT at 1, a table of 256 entries fails this test, and so does one of 1024
        // entries when it is not 1.
        if (lut->present && lut->value.size() != length)
            lut->present = false;
    }
    root.getUIntValue("HLGSystemGamma", HLGSystemGamma);
    root.getUIntValue("HLGClipping", HLGClipping);
    for (const AxisGroup& group : kAxisGroups) {
        bool any = false;
        for (int i = 0; i < 6; ++i) {
            // Joins colour and suffix into the element name, for example "Red" and "Hue" into
            // "RedHue".
            const std::string name = std::string(kAxisColours[i]) + group.suffix;
            if (root.getIntValue(name, this->*group.values[i]).isValid())
                any = true;
        }
        // Assigned on every parse, so a group with no element in the input has its flag cleared. A
        // single valid element is enough to set it.
        this->*group.flag = any;
    }
    root.getUIntValue("RedGain", RedGain);
    root.getUIntValue("GreenGain", GreenGain);
    root.getUIntValue("BlueGain", BlueGain);
    root.getIntArray("EmulationMatrix", EmulationMatrix, kSeparator);
    if (EmulationMatrix.present && EmulationMatrix.value.size() != kMatrixSize)
        EmulationMatrix.present = false;
    return true;
}

XMLElement MonitorParameter::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    root.appendChildUInt("Brightness", Brightness, false);
    root.appendChildUInt("Contrast", Contrast, false);
    root.appendChildUInt("isHDRLUT", isHDRLUT, false);
    const std::size_t length = expectedLUTLength();
    // Tests the length again, as the tables or isHDRLUT may have changed since parsing. Switching
    // isHDRLUT without replacing the tables therefore drops them from the output.
    if (RedLUT.value.size() == length)
        root.appendChildUIntArray("RedLUT", RedLUT, kSeparator);
    if (GreenLUT.value.size() == length)
        root.appendChildUIntArray("GreenLUT", GreenLUT, kSeparator);
    if (BlueLUT.value.size() == length)
        root.appendChildUIntArray("BlueLUT", BlueLUT, kSeparator);
    root.appendChildUInt("HLGSystemGamma", HLGSystemGamma, false);
    root.appendChildUInt("HLGClipping", HLGClipping, false);
    for (const AxisGroup& group : kAxisGroups) {
        // A flagged group is written with all six values, including those the input did not
        // contain, which go out with whatever the member holds.
        if (!(this->*group.flag))
            continue;
        for (int i = 0; i < 6; ++i) {
            root.appendChildInt(std::string(kAxisColours[i]) + group.suffix, this->*group.values[i]);
        }
    }
    root.appendChildUInt("RedGain", RedGain, false);
    root.appendChildUInt("GreenGain", GreenGain, false);
    root.appendChildUInt("BlueGain", BlueGain, false);
    if (EmulationMatrix.value.size() == kMatrixSize)
        root.appendChildIntArray("EmulationMatrix", EmulationMatrix, kSeparator);
    return root;
}

} // namespace tw
