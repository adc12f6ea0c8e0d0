// Scaled-integer storage of the records' fractional values (the _x accessors).
#pragma once

#include <vector>

#include "huecalc/ColourRecords.h"

namespace tw {
namespace fixed_point {

// Below 0 (and NaN) stores 0, else x * scale rounded half up; beyond 32 bits stores the maximum.
unsigned int toUnsigned(double x, double scale);
// x * scale + 0.5 truncated toward zero, clamped to the int range (NaN stores 0).
int toSigned(double x, double scale);

double fromUnsigned(unsigned int stored, double scale);
double fromSigned(int stored, double scale);

std::vector<unsigned int> toUnsigned(const std::vector<double>& xs, double scale);
std::vector<double> fromUnsigned(const std::vector<unsigned int>& stored, double scale);

// A colour's X, Y, Z as three scaled unsigned values, and back; a list shorter
// than three gives the all-zero colour.
std::vector<unsigned int> xyzToUnsigned(const colour& c, double scale);
colour xyzFromUnsigned(const std::vector<unsigned int>& stored, double scale);

} // namespace fixed_point
} // namespace tw
