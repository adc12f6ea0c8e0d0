// One channel's tone curve of a display profile, as the profile library builds and writes it.
#pragma once

#include <cstdint>

namespace tw {

// Channel of a curve or colorant.
enum ColourName : int32_t { ColourNameRed = 0, ColourNameGreen = 1, ColourNameBlue = 2 };

// Tone-curve kind of a profile policy: "Gamma value", "LUT", "Parametric".
enum ProfileTRCType : int32_t { ProfileTRCGammaValue = 0, ProfileTRCTable = 1, ProfileTRCParametric = 2 };

// Kinds of IccProfTRC::curveKind.
enum : int32_t { IccProfTRCKindGamma = 0, IccProfTRCKindTable = 1, IccProfTRCKindParametric = 2 };

struct IccProfTRC {
    int32_t curveKind = IccProfTRCKindGamma;
    double gamma = 0.0;
    // Outputs 0..1 at equally spaced inputs; 256 entries used, or all 1024 with longTable.
    double table[1024] = {};
    // ICC parametric function type (always 2): Y = (aX + b)^g + c for X >= -b/a, else c.
    uint16_t paramFunction = 0;
    double paramG = 0.0;
    double paramA = 0.0;
    double paramB = 0.0;
    double paramC = 0.0;
    bool longTable = false;
};

} // namespace tw
