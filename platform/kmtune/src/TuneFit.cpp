/*
 * Computes both corrections from plain records, with no state kept between calls. The user-proof
 * fit builds two 3x3 sums over the patches, inverts one, multiplies and then measures the
 * remaining error. The grey correction divides each level by the brightest one. Both check their
 * input for finite values first, because a NaN or infinity would otherwise spread into the whole
 * result.
 */
#include "kmtune/TuneFit.h"

#include <cmath>
#include <cstring>

namespace twqz::kmtune {

namespace {

bool finite(const double* v, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Relative to the largest entry, so that the test does not depend on the scale of the counts.
constexpr double kSingular = 1e-12;

} // namespace

TuneFit::Matrix TuneFit::multiply(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return r;
}

bool TuneFit::invert(const Matrix& a, Matrix& out)
{
    const double det =
        a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
    double scale = 0;
    for (double v : a)
        scale = std::fmax(scale, std::fabs(v));
    // A determinant is a sum of products of three entries, so it is compared with the scale cubed:
    // counts ten times larger raise both sides a thousandfold. A NaN entry is missed by fmax but
    // makes det NaN. On refusal out keeps its old value.
    if (!std::isfinite(det) || scale == 0 || std::fabs(det) <= kSingular * scale * scale * scale)
        return false;
    out = {(a[4] * a[8] - a[5] * a[7]) / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
           (a[5] * a[6] - a[3] * a[8]) / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
           (a[3] * a[7] - a[4] * a[6]) / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det};
    return true;
}

std::int32_t TuneFit::userProof(const KMTUNE_MEASDATA_USERPROOF& m, KMTUNE_CALDATA_USERPROOF& out)
{
    // Reads the record as one run of doubles starting at refRed, so refRed must stay first and
    // every field must stay a double.
    if (!finite(&m.refRed[0], sizeof m / sizeof(double)))
        return KMTUNE_ERR_FAILURE;
    const double* refs[5] = {m.refRed, m.refGreen, m.refBlue, m.refBlack, m.refWhite};
    const double* counts[5] = {m.countRed, m.countGreen, m.countBlue, m.countBlack, m.countWhite};
    // Normal equations: M = (R C^T) (C C^T)^-1 with C the counts and R the references as columns.
    Matrix cct{}, rct{};
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Fewer than three independent count vectors leave this sum singular, which invert
                // then reports.
                cct[3 * i + j] += counts[k][i] * counts[k][j];
                rct[3 * i + j] += refs[k][i] * counts[k][j];
            }
    Matrix inverse;
    if (!invert(cct, inverse))
        return KMTUNE_ERR_FAILURE;
    const Matrix fit = multiply(rct, inverse);
    if (!finite(fit.data(), fit.size()))
        return KMTUNE_ERR_FAILURE;
    // How far the fitted counts land from the references, relative to the references' size.
    double error = 0, size = 0;
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 3; ++i) {
            const double v = fit[3 * i] * counts[k][0] + fit[3 * i + 1] * counts[k][1] + fit[3 * i + 2] * counts[k][2];
            error += (v - refs[k][i]) * (v - refs[k][i]);
            size += refs[k][i] * refs[k][i];
        }
    // Nothing is written before this point, so a refused fit leaves the caller's record as it was.
    std::memset(&out, 0, sizeof out);
    std::memcpy(out.matrix, fit.data(), sizeof out.matrix);
    // A squared error of 0.04 against a squared size of 400 gives 0.01; references that are all
    // zero give 0 instead of a division by zero.
    out.residual = size > 0 ? std::sqrt(error / size) : 0;
    return KMTUNE_OK;
}

std::int32_t TuneFit::correct(const KMTUNE_MEASDATA_CORRECT_RGBK& primaries, const KMTUNE_MEASDATA_CORRECT_GRAY& grey,
                              KMTUNE_CALDATA_CORRECT& out)
{
    if (!finite(&primaries.red[0], sizeof primaries / sizeof(double)) ||
        !finite(&grey.grey[0][0], sizeof grey / sizeof(double)))
        return KMTUNE_ERR_FAILURE;
    double top[3], emissionTop[3];
    for (int c = 0; c < 3; ++c) {
        top[c] = grey.grey[0][c] - primaries.black[c];
        emissionTop[c] = grey.emission[0][c];
        if (!(top[c] > 0) || !(emissionTop[c] > 0))
            return KMTUNE_ERR_FAILURE;
    }
    std::memset(&out, 0, sizeof out);
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c) {
            // With black 0.1 and a brightest grey of 100.1, a grey of 50.1 gives 0.5. If its
            // emission is 1.25 against 2.0 at the top, that ratio is 0.625 and the gain 0.8.
            const double reference = (grey.grey[i][c] - primaries.black[c]) / top[c];
            const double emission = grey.emission[i][c] / emissionTop[c];
            out.level[i][c] = reference;
            out.level[i][3 + c] = emission != 0 ? reference / emission : 0;
        }
    // Finite input can still overflow in the divisions; out has already been overwritten when this
    // refuses.
    return finite(&out.level[0][0], sizeof out / sizeof(double)) ? KMTUNE_OK : KMTUNE_ERR_FAILURE;
}

} // namespace twqz::kmtune
