// The Planckian locus from Planck's law and the CIE 1931 observer, and the correlated colour temperature on it.
#pragma once

#include <vector>

namespace huecalc {

class PlanckianLocus {
public:
    static const PlanckianLocus& instance();

    // Chromaticity of a Planckian radiator.
    static void xyAt(double kelvin, double* x, double* y);
    // The same in CIE 1960 UCS.
    static void uvAt(double kelvin, double* u, double* v);

    // Temperature of the locus point nearest to (u, v) in CIE 1960 UCS, and
    // the distance to it. Throws HueError (bad argument) when the nearest
    // point lies beyond 950 K .. 200 000 K.
    double correlatedTemperature(double u, double v, double* distance) const;

private:
    PlanckianLocus();

    struct Point {
        double u;
        double v;
    };
    std::vector<Point> table_; // one point per mired
};

} // namespace huecalc
