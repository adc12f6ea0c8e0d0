// The calibration target of one colour mode: brightness, black level, white point, tone curves, gamut, gray balance.
#pragma once

#include <string>
#include <vector>

#include <huecalc/ColourRecords.h>

#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {

class TargetSetting : public DataObject {
public:
    struct luminance_t {
        std::string Type; // "Value": Value holds the level
        unsigned int Value = 0;
    };

    struct white_point_t {
        std::string Type;             // "Temperature" or "Coordinate"
        unsigned int Temperature = 0; // kelvin
        unsigned int x = 0;           // chromaticity in 1/10000
        unsigned int y = 0;

        colour coordinate_x() const;
        void coordinate_x(const colour& c);
    };

    struct gamma_t {
        struct gamma_color {
            std::string Type;                // "Formula", "Lut", "Lut24" or a curve name
            unsigned int Formula = 0;        // gamma in hundredths
            std::vector<unsigned int> Lut;   // 16-bit levels
            std::vector<unsigned int> Lut24; // 24-bit levels

            double formula_x() const;
            void formula_x(double gamma);
            std::vector<double> lut_x() const;
            void lut_x(const std::vector<double>& levels);
            std::vector<double> lut24_x() const;
            void lut24_x(const std::vector<double>& levels);
        };

        gamma_color Red;
        gamma_color Green;
        gamma_color Blue;
        std::string PQHLGClipping;
        unsigned int HLGSystemGamma = 0; // hundredths

        double hlgSystemGamma_x() const;
        void hlgSystemGamma_x(double gamma);
    };

    struct gamut_t {
        struct coordinate {
            unsigned int x = 0; // chromaticity in 1/10000
            unsigned int y = 0;
        };

        coordinate Red;
        coordinate Green;
        coordinate Blue;
        std::string ProfileName;
        unsigned int GamutClipping = 0; // 0 off, else on

        // The monitor's own primaries: any coordinate left at 0.
        bool isNative() const;
        colour red_x() const;
        void red_x(const colour& c);
        colour green_x() const;
        void green_x(const colour& c);
        colour blue_x() const;
        void blue_x(const colour& c);
    };

    TargetSetting();
    ~TargetSetting() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;

    property<std::string> TintwiseVersion;
    property<std::string> PresetMode;
    property<luminance_t> Brightness;
    property<luminance_t> BlackLevel;
    property<white_point_t> WhitePoint;
    property<gamma_t> Gamma;
    property<gamut_t> Gamut;
    property<unsigned int> GrayBalance;
    property<std::string> CreationType;

protected:
    // One channel of Gamma; false when the channel element is missing.
    bool parseGammaElement(XMLElement gamma, const std::string& name, gamma_t::gamma_color& channel);
    XMLElement appendGammaElement(XMLElement gamma, const std::string& name, const gamma_t::gamma_color& channel) const;
    // One primary of Gamut.
    void parseGamutCoordinateElement(XMLElement gamut, const std::string& name, gamut_t::coordinate& primary);
    XMLElement appendGamutCoordinateElement(XMLElement gamut, const std::string& name,
                                            const gamut_t::coordinate& primary) const;

private:
    friend class ColorModeSettings;
    // Writes as if supportsHDR were the given flag; containers pass theirs without copying the record.
    XMLElement appendWithHDR(XMLNode& parent, bool hdr) const;
};

} // namespace tw
