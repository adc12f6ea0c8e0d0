// The adjustable hardware state of a monitor for one colour mode: LUTs, HLG, colour axes, gains, emulation matrix.
#pragma once

#include <cstddef>
#include <vector>

#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {

// Stores the adjustable values as integers, while the _x methods convert them to and from doubles.
// The LUTs depend on isHDRLUT for both scale and length, so it has to be set before a LUT is
// written and must not change afterwards: integers written at one scale would read back a thousand
// times too small or too large at the other.
class MonitorParameter : public DataObject {
public:
    MonitorParameter();
    ~MonitorParameter() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;

    // The LUT scale follows isHDRLUT at the time of the call: 1e9 when it is 1, else 1e6.
    std::vector<double> redLUT_x() const;
    void redLUT_x(const std::vector<double>& levels);
    std::vector<double> greenLUT_x() const;
    void greenLUT_x(const std::vector<double>& levels);
    std::vector<double> blueLUT_x() const;
    void blueLUT_x(const std::vector<double>& levels);
    double hlgSystemGamma_x() const;
    void hlgSystemGamma_x(double gamma);
    double redGain_x() const;
    void redGain_x(double gain);
    double greenGain_x() const;
    void greenGain_x(double gain);
    double blueGain_x() const;
    void blueGain_x(double gain);
    std::vector<double> emulationMatrix_x() const;
    void emulationMatrix_x(const std::vector<double>& coefficients);

    property<unsigned int> Brightness;
    property<unsigned int> Contrast;
    property<unsigned int> isHDRLUT;
    property<std::vector<unsigned int>> RedLUT;
    property<std::vector<unsigned int>> GreenLUT;
    property<std::vector<unsigned int>> BlueLUT;
    property<unsigned int> HLGSystemGamma;
    property<unsigned int> HLGClipping;
    int RedHue = 0;
    int GreenHue = 0;
    int BlueHue = 0;
    int CyanHue = 0;
    int MagentaHue = 0;
    int YellowHue = 0;
    // One flag covers all six hues, so a single hue cannot be marked absent; saturation and
    // lightness work the same way.
    bool huePresent = false;
    int RedSaturation = 0;
    int GreenSaturation = 0;
    int BlueSaturation = 0;
    int CyanSaturation = 0;
    int MagentaSaturation = 0;
    int YellowSaturation = 0;
    bool saturationPresent = false;
    int RedLightness = 0;
    int GreenLightness = 0;
    int BlueLightness = 0;
    int CyanLightness = 0;
    int MagentaLightness = 0;
    int YellowLightness = 0;
    bool lightnessPresent = false;
    property<unsigned int> RedGain;
    property<unsigned int> GreenGain;
    property<unsigned int> BlueGain;
    // Signed, unlike the LUTs and gains, so it can hold negative coefficients.
    property<std::vector<int>> EmulationMatrix;

private:
    // 1024 entries while isHDRLUT is 1, else 256.
    std::size_t expectedLUTLength() const;
    // A level of 0.5 is held as 500000, or as 500000000 for an HDR LUT, which still fits a 32-bit
    // unsigned entry.
    double lutScale() const;
};

} // namespace tw
