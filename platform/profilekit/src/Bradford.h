// Bradford chromatic adaptation to the D50 PCS white, and the 3x3 arithmetic it needs.
#pragma once

#include <array>

namespace profilekit {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<double, 9>; // row by row

class Bradford {
public:
    static constexpr Vec3 kD50{0.9642, 1.0, 0.8249};

    // M = B^-1 diag(r) B, r_i = (B d50)_i / (B w)_i, w = white / white Y.
    // Throws IccProfErrBadArgument for a white that is not finite or has Y <= 0.
    static Mat3 toD50(const Vec3& white);

    static Vec3 apply(const Mat3& m, const Vec3& v);
    static Mat3 multiply(const Mat3& a, const Mat3& b);
    // Throws IccProfErrBadArgument when singular.
    static Mat3 inverse(const Mat3& m);
};

} // namespace profilekit
