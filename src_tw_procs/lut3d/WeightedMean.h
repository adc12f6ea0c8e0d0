// The weighted mean of four vertices' colours that ends every tetrahedral look-up, shared so it rounds alike.
#pragma once

#include "lut3d/CIEColour.h"

namespace lut3d {

// out's R, G, B = the mean of the vertices' r, g, b under weights w, summed in vertex order.
inline void weightedMean(CIEColour& out, const double (&w)[4], const double (&r)[4], const double (&g)[4],
                         const double (&b)[4])
{
    const double sum = w[0] + w[1] + w[2] + w[3];
    out.R = (w[0] * r[0] + w[1] * r[1] + w[2] * r[2] + w[3] * r[3]) / sum;
    out.G = (w[0] * g[0] + w[1] * g[1] + w[2] * g[2] + w[3] * g[3]) / sum;
    out.B = (w[0] * b[0] + w[1] * b[1] + w[2] * b[2] + w[3] * b[3]) / sum;
}

} // namespace lut3d
