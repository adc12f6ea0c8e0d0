// The colour record the look-ups read and write: R, G, B first, then its tristimulus values.
#pragma once

namespace lut3d {

// The look-ups read and write only R, G and B; the other fields of an output keep their values.
typedef struct _tagCIEColour {
    double R = 0.0;
    double G = 0.0;
    double B = 0.0;
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
} CIEColour;

} // namespace lut3d
