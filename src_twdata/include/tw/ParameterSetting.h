// The picture parameters of a standard (preset) colour mode: brightness, white point, tone curve, gamut.
#pragma once

#include <string>

#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {

class ParameterSetting : public DataObject {
public:
    struct brightness_t {
        std::string Type; // "Candela" or "Percent"
        unsigned int Value = 0;
    };

    struct white_point_t {
        std::string Type;             // "Temperature" or "Fixed"
        unsigned int Temperature = 0; // kelvin
        std::string Fixed;            // name of a fixed white point
    };

    struct gamma_t {
        std::string Type;       // "Value" or "Fixed"
        unsigned int Value = 0; // gamma in hundredths
        std::string Fixed;      // name of a fixed curve; "HLG" and "PQ" are the HDR curves
        std::string PQHLGClipping;
        unsigned int HLGSystemGamma = 0; // hundredths

        double value_x() const;
        void value_x(double gamma);
        double hlgSystemGamma_x() const;
        void hlgSystemGamma_x(double gamma);
    };

    struct gamut_t {
        std::string Type; // "Fixed" names a fixed gamut
        std::string Fixed;
        unsigned int Clipping = 0; // 0 off, else on
    };

    ParameterSetting();
    ~ParameterSetting() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;

    property<brightness_t> Brightness;
    property<white_point_t> WhitePoint;
    property<gamma_t> Gamma;
    property<gamut_t> Gamut;

private:
    friend class ColorModeSettings;
    // Writes as if supportsHDR were the given flag; containers pass theirs without copying the record.
    XMLElement appendWithHDR(XMLNode& parent, bool hdr) const;
};

} // namespace tw
