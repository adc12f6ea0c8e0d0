// A point of RGB space for the tetrahedron geometry.
#pragma once

namespace lut3d {

class spt {
public:
    spt() = default;
    spt(double px, double py, double pz) : x(px), y(py), z(pz) {}
    spt(const spt&) = default;
    spt& operator=(const spt&) = default;
    virtual ~spt() = default;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

} // namespace lut3d
