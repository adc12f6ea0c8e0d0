// A 3 × 3 matrix of doubles with the few operations the colour arithmetic needs.
#pragma once

#include <array>

namespace huecalc {

class Matrix3 {
public:
    using Vector = std::array<double, 3>;

    Matrix3();
    explicit Matrix3(const std::array<double, 9>& rowMajor);

    double at(int row, int column) const { return m_[row * 3 + column]; }
    double& at(int row, int column) { return m_[row * 3 + column]; }

    double determinant() const;
    // Throws HueError (bad argument) when the matrix is singular.
    Matrix3 inverse() const;
    Vector operator*(const Vector& v) const;
    Matrix3 operator*(const Matrix3& o) const;

private:
    std::array<double, 9> m_;
};

} // namespace huecalc
