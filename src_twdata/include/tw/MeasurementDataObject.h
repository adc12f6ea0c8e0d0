// One measured patch: its RGB and CMYK drive and the measured XYZ, CIELAB and PQR values, as scaled integers.
#pragma once

#include <vector>

#include <huecalc/ColourRecords.h>

namespace tw {

class MeasurementDataObject {
public:
    // Getters give the zero colour while a list is shorter than its count (3, CMYK 4).
    colour RGB_x() const;
    void RGB_x(const colour& c);
    colour CMYK_x() const;
    void CMYK_x(const colour& c);
    colour XYZ_x() const;
    void XYZ_x(const colour& c);
    colour CIELAB_x() const;
    void CIELAB_x(const colour& c);
    // P, Q, R travel in the colour's X, Y, Z members.
    colour PQR_x() const;
    void PQR_x(const colour& c);

    std::vector<unsigned int> RGB;  // levels times 255
    std::vector<unsigned int> CMYK; // times 100
    std::vector<int> XYZ;           // millionths
    std::vector<int> CIELAB;        // millionths
    std::vector<int> PQR;           // millionths
};

} // namespace tw
