/*
 * Builds the matrix that carries colours from a source white to D50: both whites are taken into
 * cone space, the ratios of their responses form a diagonal scale, and the result is turned back
 * to XYZ. Vectors stand on the right, so in multiply(a, b) the matrix b acts first.
 */
#include "Bradford.h"

#include <cmath>

#include "profilekit/ProfileKitException.h"

namespace profilekit {

namespace {

constexpr Mat3 kCone{0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};

} // namespace

Vec3 Bradford::apply(const Mat3& m, const Vec3& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

Mat3 Bradford::multiply(const Mat3& a, const Mat3& b)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    return r;
}

Mat3 Bradford::inverse(const Mat3& m)
{
    const double det =
        m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
    // The finite test is needed for NaN, which would pass the comparison.
    if (!std::isfinite(det) || std::fabs(det) < 1e-300)
        throw ProfileKitException(IccProfErrBadArgument, "matrix cannot be inverted");
    const double k = 1.0 / det;
    // Transposed cofactors over the determinant: diag(2, 4, 5) has det 40, so the first entry is
    // 20 / 40 = 0.5.
    return {(m[4] * m[8] - m[5] * m[7]) * k, (m[2] * m[7] - m[1] * m[8]) * k, (m[1] * m[5] - m[2] * m[4]) * k,
            (m[5] * m[6] - m[3] * m[8]) * k, (m[0] * m[8] - m[2] * m[6]) * k, (m[2] * m[3] - m[0] * m[5]) * k,
            (m[3] * m[7] - m[4] * m[6]) * k, (m[1] * m[6] - m[0] * m[7]) * k, (m[0] * m[4] - m[1] * m[3]) * k};
}

Mat3 Bradford::toD50(const Vec3& white)
{
    for (double v : white)
        if (!std::isfinite(v))
            throw ProfileKitException(IccProfErrBadArgument, "white is not finite");
    if (!(white[1] > 0.0))
        throw ProfileKitException(IccProfErrBadArgument, "white has no luminance");
    // Dividing by Y removes luminance: 192.84, 200, 164.98 becomes D50 itself and gives the
    // identity, up to rounding.
    const Vec3 w{white[0] / white[1], 1.0, white[2] / white[1]};
    const Vec3 src = apply(kCone, w);
    const Vec3 dst = apply(kCone, kD50);
    // These responses are the divisors of the scale below.
    for (double v : src)
        if (std::fabs(v) < 1e-12)
            throw ProfileKitException(IccProfErrBadArgument, "white cannot be adapted");
    const Mat3 scale{dst[0] / src[0], 0, 0, 0, dst[1] / src[1], 0, 0, 0, dst[2] / src[2]};
    return multiply(inverse(kCone), multiply(scale, kCone));
}

} // namespace profilekit
