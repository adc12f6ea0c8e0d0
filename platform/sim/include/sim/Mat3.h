// Small 3-vector and 3x3-matrix arithmetic for the colour physics.
#pragma once

#include <array>
#include <cmath>

namespace twqz::sim {

using Vec3 = std::array<double, 3>;

// Row-major storage acting on column vectors, so in a * b the right-hand matrix applies first. A
// default-constructed one is the identity and leaves a vector unchanged.
struct Mat3 {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1}; // row-major

    static Mat3 identity() { return Mat3{}; }
    static Mat3 fromRows(const std::array<double, 9>& rows) { return Mat3{rows}; }
    static Mat3 diagonal(const Vec3& d) { return Mat3{{d[0], 0, 0, 0, d[1], 0, 0, 0, d[2]}}; }
    // Columns are the three vectors.
    static Mat3 fromColumns(const Vec3& a, const Vec3& b, const Vec3& c)
    {
        // Storage is row-major, so the vectors are interleaved; multiplying the result by (1, 0,
        // 0) gives back a.
        return Mat3{{a[0], b[0], c[0], a[1], b[1], c[1], a[2], b[2], c[2]}};
    }

    // No bounds check: r and c must be 0 to 2; (1, 2) reads m[5].
    double operator()(int r, int c) const { return m[r * 3 + c]; }

    Vec3 operator*(const Vec3& v) const
    {
        return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
                m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
    }
    Mat3 operator*(const Mat3& o) const
    {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i * 3 + j] = m[i * 3] * o.m[j] + m[i * 3 + 1] * o.m[3 + j] + m[i * 3 + 2] * o.m[6 + j];
        return r;
    }
    double determinant() const
    {
        return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]);
    }
    // Inverse; a singular matrix gives the identity (callers check determinant() first).
    Mat3 inverse() const
    {
        double d = determinant();
        // Catches only determinants that are practically zero: diagonal({1e-50, 1e-50, 1e-50}) has
        // 1e-150 and is still inverted.
        if (std::fabs(d) < 1e-300)
            return identity();
        Mat3 r;
        // Transposed cofactors over the determinant: for diagonal({2, 4, 5}), d is 40 and the
        // first element 20 / 40 = 0.5.
        r.m = {(m[4] * m[8] - m[5] * m[7]) / d, (m[2] * m[7] - m[1] * m[8]) / d, (m[1] * m[5] - m[2] * m[4]) / d,
               (m[5] * m[6] - m[3] * m[8]) / d, (m[0] * m[8] - m[2] * m[6]) / d, (m[2] * m[3] - m[0] * m[5]) / d,
               (m[3] * m[7] - m[4] * m[6]) / d, (m[1] * m[6] - m[0] * m[7]) / d, (m[0] * m[4] - m[1] * m[3]) / d};
        return r;
    }
};

// XYZ of chromaticity (x, y) at luminance Y.
inline Vec3 xyYToXYZ(double x, double y, double Y)
{
    // y is the divisor below, so zero or negative gives black whatever Y is.
    if (y <= 0)
        return {0, 0, 0};
    // For example (0.25, 0.5) at Y = 100 gives {50, 100, 50}.
    return {x * Y / y, Y, (1 - x - y) * Y / y};
}

} // namespace twqz::sim
