// What the display profile of one colour mode is made from: description, measured primaries, target curves.
#pragma once

#include <string>
#include <vector>

#include <huecalc/ColourRecords.h>

#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {

class ProfileData : public DataObject {
public:
    // X, Y, Z in millionths of each measured colour; complete with exactly three entries.
    struct measured_xyz {
        std::vector<unsigned int> Red;
        std::vector<unsigned int> Green;
        std::vector<unsigned int> Blue;
        std::vector<unsigned int> White;
        std::vector<unsigned int> Black;
    };

    struct target_curve {
        std::string Type;              // "Formula", "Lut" or a curve name carried without data
        unsigned int Formula = 0;      // gamma in millionths
        std::vector<unsigned int> Lut; // levels in millionths

        double formula_x() const;
        void formula_x(double gamma);
        std::vector<double> lut_x() const;
        void lut_x(const std::vector<double>& levels);
    };

    ProfileData();
    ~ProfileData() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;

    // Red, green, blue, white, black; a colour whose list is short reads 0, 0, 0.
    PrimaryColours measuredXYZ_x() const;
    void measuredXYZ_x(const PrimaryColours& colours);

    property<std::string> Description;
    property<measured_xyz> MeasuredXYZ;
    property<target_curve> RedTargetCurve;
    property<target_curve> GreenTargetCurve;
    property<target_curve> BlueTargetCurve;

protected:
    void parseTargetCurve(const std::string& name, XMLElement& parent, property<target_curve>& curve);
    XMLElement appendTargetCurve(const std::string& name, XMLElement& parent,
                                 const property<target_curve>& curve) const;
};

} // namespace tw
