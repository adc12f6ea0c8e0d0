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

// One channel's ramp as output 0..1 over black..full level, kept non-decreasing.
std::vector<double> toneCurve(const std::vector<double>& rampY, double blackY)
{
    const double span = rampY.back() - blackY;
    if (!(span > 0.0))
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "a primary is not brighter than black");
    std::vector<double> v(rampY.size());
    double highest = 0.0;
    for (size_t i = 0; i < rampY.size(); ++i) {
        highest = std::max(highest, std::clamp((rampY[i] - blackY) / span, 0.0, 1.0));
        v[i] = highest;
    }
    v.front() = 0.0;
    v.back() = 1.0;
    std::vector<double> out(MatrixTagWriter::kCurveEntries);
    const double last = double(v.size() - 1);
    for (size_t t = 0; t < out.size(); ++t) {
        const double p = double(t) / (out.size() - 1) * last;
        const size_t lo = std::min(size_t(p), v.size() - 2);
        const double f = p - double(lo);
        out[t] = v[lo] + (v[lo + 1] - v[lo]) * f;
    }
    return out;
}

} // namespace

void MatrixTagWriter::appendFromGrid(int32_t profile, const PatchGrid& grid, const XYZColour* measured, int count)
{
    if (!measured || count < 0 || size_t(count) != grid.count())
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "measurement count does not match the grid");
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(measured[i].X) || !std::isfinite(measured[i].Y) || !std::isfinite(measured[i].Z))
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "measurement is not finite");
    const int n[3] = {grid.size(0), grid.size(1), grid.size(2)};
    const XYZColour& black = measured[0];
    const XYZColour& white = measured[count - 1];
    const XYZColour* prim[3] = {&measured[grid.index(n[0] - 1, 0, 0)], &measured[grid.index(0, n[1] - 1, 0)],
                                &measured[grid.index(0, 0, n[2] - 1)]};

    // Colorants scaled so that together they make the measured white (black taken off).
    double p[9];
    for (int c = 0; c < 3; ++c) {
        p[0 * 3 + c] = prim[c]->X - black.X;
        p[1 * 3 + c] = prim[c]->Y - black.Y;
        p[2 * 3 + c] = prim[c]->Z - black.Z;
    }
    const double w[3] = {white.X - black.X, white.Y - black.Y, white.Z - black.Z};
    const double det =
        p[0] * (p[4] * p[8] - p[5] * p[7]) - p[1] * (p[3] * p[8] - p[5] * p[6]) + p[2] * (p[3] * p[7] - p[4] * p[6]);
    if (!(std::fabs(det) > 1e-12))
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "the primaries are not independent");
    std::array<double, 3> s{};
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
        check(IccProfMeasuredXYZToAdaptedXYZByBradford(p[c] * s[size_t(c)] + black.X, p[3 + c] * s[size_t(c)] + black.Y,
                                                       p[6 + c] * s[size_t(c)] + black.Z, black.X, black.Y, black.Z,
                                                       white.X, white.Y, white.Z, &X, &Y, &Z));
        check(colorant[c](profile, std::max(X, 0.0), std::max(Y, 0.0), std::max(Z, 0.0)));
    }

    using CurveSetter = IccProfError (*)(int32_t, int32_t, const double*);
    const CurveSetter curve[3] = {IccProfSetRedTRCtagEntries, IccProfSetGreenTRCtagEntries,
                                  IccProfSetBlueTRCtagEntries};
    for (int c = 0; c < 3; ++c) {
        std::vector<double> ramp(static_cast<size_t>(n[c]));
        for (int i = 0; i < n[c]; ++i) {
            const int r = c == 0 ? i : 0, g = c == 1 ? i : 0, b = c == 2 ? i : 0;
            ramp[size_t(i)] = measured[grid.index(r, g, b)].Y;
        }
        const std::vector<double> t = toneCurve(ramp, black.Y);
        check(curve[c](profile, int32_t(t.size()), t.data()));
    }
}

} // namespace vemu
