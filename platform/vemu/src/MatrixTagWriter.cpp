/*
 * Solves for the scale of each primary that makes the three add up to the measured white, with
 * black taken off, then adapts the scaled primaries and stores them, followed by the sampled tone
 * curves, through the profile handle. Dependent primaries are refused before the first write. A
 * setter that fails later throws at once, and nothing here undoes the tags already set.
 */
#include "MatrixTagWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "VemuException.h"
#include "profilekit/ProfileKit.h"
#include "vemu/LibVemu.h"

namespace vemu {

namespace {

void check(IccProfError e)
{
    if (e == IccProfErrNone)
        return;
    if (e == IccProfErrInvalidHandle || e == IccProfErrBadArgument)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "the profile refused the device model");
    throw VemuException(LIBVEMU_ERR_FAILED, "the profile could not take the device model");
}

} // namespace

void MatrixTagWriter::append(int32_t profile, const MatrixModel& model)
{
    const Vec3& black = model.black();
    const Vec3& white = model.white();
    const Vec3* prim[3] = {&model.primary(0), &model.primary(1), &model.primary(2)};

    // Colorants scaled so that together they make the measured white (black taken off).
    double p[9];
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            p[r * 3 + c] = (*prim[c])[size_t(r)] - black[size_t(r)];
    }
    const double w[3] = {white[0] - black[0], white[1] - black[1], white[2] - black[2]};
    const double det =
        p[0] * (p[4] * p[8] - p[5] * p[7]) - p[1] * (p[3] * p[8] - p[5] * p[6]) + p[2] * (p[3] * p[7] - p[4] * p[6]);
    // The negated test also refuses a NaN determinant, before anything is divided by it.
    if (!(std::fabs(det) > 1e-12))
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "the primaries are not independent");
    std::array<double, 3> s{};
    // Cramer's rule: column c is replaced by the white and the two determinants are divided. With
    // columns (2, 0, 0), (0, 4, 0), (0, 0, 5) and white (1, 4, 10), the first scale is 20 / 40 =
    // 0.5.
    for (int c = 0; c < 3; ++c) {
        double t[9];
        std::copy(p, p + 9, t);
        for (int r = 0; r < 3; ++r)
            t[r * 3 + c] = w[r];
        s[size_t(c)] = (t[0] * (t[4] * t[8] - t[5] * t[7]) - t[1] * (t[3] * t[8] - t[5] * t[6]) +
                        t[2] * (t[3] * t[7] - t[4] * t[6])) /
                       det;
    }
    using Setter = IccProfError (*)(int32_t, double, double, double);
    const Setter colorant[3] = {IccProfSetRedXYZtag, IccProfSetGreenXYZtag, IccProfSetBlueXYZtag};
    for (int c = 0; c < 3; ++c) {
        double X, Y, Z;
        // Black goes back on because the call is given the measured black and white next to the
        // colour.
        check(IccProfMeasuredXYZToAdaptedXYZByBradford(
            p[c] * s[size_t(c)] + black[0], p[3 + c] * s[size_t(c)] + black[1], p[6 + c] * s[size_t(c)] + black[2],
            black[0], black[1], black[2], white[0], white[1], white[2], &X, &Y, &Z));
        // A component that adaptation leaves below zero is stored as 0.
        check(colorant[c](profile, std::max(X, 0.0), std::max(Y, 0.0), std::max(Z, 0.0)));
    }

    using CurveSetter = IccProfError (*)(int32_t, int32_t, const double*);
    const CurveSetter curve[3] = {IccProfSetRedTRCtagEntries, IccProfSetGreenTRCtagEntries,
                                  IccProfSetBlueTRCtagEntries};
    for (int c = 0; c < 3; ++c) {
        const std::vector<double> t = model.curve(c).table(kCurveEntries);
        check(curve[c](profile, int32_t(t.size()), t.data()));
    }
}

} // namespace vemu
