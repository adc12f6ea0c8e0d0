// The weighted mean of four vertices' colours that ends every tetrahedral look-up, shared so it rounds alike.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// volume_of_trigonal_pyramid of two faces at once into w[0], w[1]: area times distance over 3 where both are
// above 0, else 0; the same IEEE operations as one at a time, so the same bits.
inline void storeVolumes(double* w, __m128d area, __m128d distance)
{
    const __m128d volume = _mm_div_pd(_mm_mul_pd(area, distance), _mm_set1_pd(3.0));
    const __m128d positive = _mm_and_pd(_mm_cmpgt_pd(area, _mm_setzero_pd()), _mm_cmpgt_pd(distance, _mm_setzero_pd()));
    _mm_storeu_pd(w, _mm_and_pd(positive, volume));
}
#endif

} // namespace lut3d
