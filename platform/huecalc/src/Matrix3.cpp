/*
 * Does the 3 × 3 arithmetic behind the RGB and XYZ matrices. Inversion divides cofactors by the
 * determinant and refuses a matrix whose determinant is too small or not finite, while the
 * products build a fresh result and leave their operands alone. Elements are addressed by row and
 * column, and vectors are columns on the right.
 */
#include "Matrix3.h"

#include <cmath>

#include "Boundary.h"

namespace huecalc {

namespace {
// Colour matrices have elements of order 0.01 to 10; a determinant this small
// means collinear primaries.
constexpr double kSingular = 1e-12;
} // namespace

// Starts as all zeros, not as the identity.
Matrix3::Matrix3() : m_{} {}

Matrix3::Matrix3(const std::array<double, 9>& rowMajor) : m_(rowMajor) {}

double Matrix3::determinant() const
{
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

// Each element is the cofactor of the transposed position over the determinant. The limit is
// absolute, not relative to the elements: a diagonal matrix of 1e-5 has determinant 1e-15 and is
// refused although it is invertible.
Matrix3 Matrix3::inverse() const
{
    const double det = determinant();
    if (!std::isfinite(det) || std::fabs(det) < kSingular)
        badArgument("singular matrix");
    Matrix3 r;
    r.at(0, 0) = (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) / det;
    r.at(0, 1) = (at(0, 2) * at(2, 1) - at(0, 1) * at(2, 2)) / det;
    r.at(0, 2) = (at(0, 1) * at(1, 2) - at(0, 2) * at(1, 1)) / det;
    r.at(1, 0) = (at(1, 2) * at(2, 0) - at(1, 0) * at(2, 2)) / det;
    r.at(1, 1) = (at(0, 0) * at(2, 2) - at(0, 2) * at(2, 0)) / det;
    r.at(1, 2) = (at(0, 2) * at(1, 0) - at(0, 0) * at(1, 2)) / det;
    r.at(2, 0) = (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0)) / det;
    r.at(2, 1) = (at(0, 1) * at(2, 0) - at(0, 0) * at(2, 1)) / det;
    r.at(2, 2) = (at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0)) / det;
    return r;
}

Matrix3::Vector Matrix3::operator*(const Vector& v) const
{
    Vector r{};
    for (int i = 0; i < 3; ++i)
        r[i] = at(i, 0) * v[0] + at(i, 1) * v[1] + at(i, 2) * v[2];
    return r;
}

// The right-hand operand acts first: (a * b) * v equals a * (b * v).
Matrix3 Matrix3::operator*(const Matrix3& o) const
{
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.at(i, j) = at(i, 0) * o.at(0, j) + at(i, 1) * o.at(1, j) + at(i, 2) * o.at(2, j);
    return r;
}

} // namespace huecalc
