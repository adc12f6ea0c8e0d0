// One display tone curve as read from or written to an ICC profile.
#pragma once

#include <cstdint>
#include <vector>

// 0 gamma, 1 table; every other value is treated as parametric.
typedef int32_t IccProfTRCType;
enum : int32_t { IccProfTRCGamma = 0, IccProfTRCTable = 1, IccProfTRCParametric = 2 };

// Channel of a curve or colorant: 0 red, 1 green, 2 blue.
typedef int32_t ColourName;
enum : int32_t { ColourNameRed = 0, ColourNameGreen = 1, ColourNameBlue = 2 };

// The kind of curve a request asks for: 0 gamma, 1 table, any other value parametric.
typedef int32_t ProfileTRCType;

struct IccProfTRC {
    IccProfTRCType kind = IccProfTRCGamma;
    double gamma = 0.0;
    std::vector<double> table;                    // outputs 0..1 at evenly spaced inputs 0..1
    uint16_t parametricType = 0;                  // ICC function type 0..4
    double parameters[7] = {0, 0, 0, 0, 0, 0, 0}; // g, a, b, c, d, e, f
};
