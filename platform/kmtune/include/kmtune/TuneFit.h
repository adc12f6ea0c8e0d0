// The calculator's arithmetic: a least-squares counts-to-XYZ matrix and the per-level grey gains.
#pragma once

#include <array>
#include <cstdint>

#include "kmtune/KMtune.h"

namespace twqz::kmtune {

class TuneFit {
public:
    using Matrix = std::array<double, 9>; // row-major

    // The matrix M minimising the sum over the five patches of |M * counts - reference|^2;
    // KMTUNE_ERR_FAILURE when the counts do not span three dimensions or a value is not finite.
    static std::int32_t userProof(const KMTUNE_MEASDATA_USERPROOF& m, KMTUNE_CALDATA_USERPROOF& out);
    // KMTUNE_ERR_FAILURE when the brightest level has no light above black or no emission, or a
    // value is not finite.
    static std::int32_t correct(const KMTUNE_MEASDATA_CORRECT_RGBK& primaries, const KMTUNE_MEASDATA_CORRECT_GRAY& grey,
                                KMTUNE_CALDATA_CORRECT& out);

    // a * b, and the inverse of a (false when singular).
    static Matrix multiply(const Matrix& a, const Matrix& b);
    static bool invert(const Matrix& a, Matrix& out);
};

} // namespace twqz::kmtune
