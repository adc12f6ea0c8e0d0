// The weighted mean of four vertices' colours that ends every tetrahedral look-up, shared so it rounds alike.
#pragma once

#include "lut3d/CIEColour.h"

namespace lut3d {

inline void weightedMean(CIEColour& out, double w1, double w2, double w3, double w4, const CIEColour& c1,
                         const CIEColour& c2, const CIEColour& c3, const CIEColour& c4)
{
    const double sum = w1 + w2 + w3 + w4;
    out.R = (w1 * c1.R + w2 * c2.R + w3 * c3.R + w4 * c4.R) / sum;
    out.G = (w1 * c1.G + w2 * c2.G + w3 * c3.G + w4 * c4.G) / sum;
    out.B = (w1 * c1.B + w2 * c2.B + w3 * c3.B + w4 * c4.B) / sum;
}

} // namespace lut3d
