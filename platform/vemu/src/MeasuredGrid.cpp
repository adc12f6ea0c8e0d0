/*
 * Holds the nodes of a measured patch grid and interpolates between them. The constructor checks
 * the values, then keeps them as they are or divides them by the white's luminance and adapts
 * them. Look-ups find the cell and the weight inside it through one shared helper, so samples,
 * slopes and positions agree on the cell. Tone tables set after construction change those weights
 * for later look-ups.
 */
#include "MeasuredGrid.h"

#include <algorithm>
#include <cmath>

#include "GridCell.h"
#include "VemuException.h"
#include "profilekit/ProfileKit.h"
#include "vemu/LibVemu.h"

namespace vemu {

void MeasuredGrid::requireFinite(const XYZColour* measured, int count, size_t expected)
{
    // The sign is tested before the cast, which would turn -1 into a huge size_t.
    if (!measured || count < 0 || size_t(count) != expected)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "measurement count does not match the patch list");
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(measured[i].X) || !std::isfinite(measured[i].Y) || !std::isfinite(measured[i].Z))
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "measurement is not finite");
}

MeasuredGrid::MeasuredGrid(const PatchGrid& grid, const XYZColour* measured, int count, Scale scale) : grid_(grid)
{
    requireFinite(measured, count, grid.count());
    pcs_.resize(size_t(count) + 1); // the spare node behind the last stays 0
    if (scale == Scale::Absolute) {
        for (int i = 0; i < count; ++i)
            pcs_[size_t(i)] = {measured[i].X, measured[i].Y, measured[i].Z};
        return;
    }
    const XYZColour& white = measured[count - 1];
    double m[9];
    if (!(white.Y > 0.0) ||
        IccProfGetChromaticAdaptationTransformsByBradford(white.X, white.Y, white.Z, m) != IccProfErrNone)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "the measured white cannot be adapted");
    // Dividing by the white's Y puts white at Y 1 before adaptation: a patch of Y 50 under a white
    // of Y 200 becomes 0.25.
    for (int i = 0; i < count; ++i) {
        const double x = measured[i].X / white.Y, y = measured[i].Y / white.Y, z = measured[i].Z / white.Y;
        pcs_[size_t(i)] = {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z,
                           m[6] * x + m[7] * y + m[8] * z};
        // Finite input can still overflow: 1e300 over a white Y of 1e-10 is past the double range.
        for (double v : pcs_[size_t(i)])
            if (!std::isfinite(v))
                throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "a measurement is out of range against the white");
    }
}

void MeasuredGrid::shapeBy(const std::array<ToneCurve, 3>& curves)
{
    for (size_t a = 0; a < 3; ++a)
        shaper_[a] = curves[a].table(kShaperEntries);
}

void MeasuredGrid::cell(int axis, double d, int& lo, double& f) const
{
    gridCell(grid_.size(axis), shaper_[size_t(axis)], d, lo, f);
}

double MeasuredGrid::position(int axis, double d) const
{
    int lo = 0;
    double f = 0;
    cell(axis, d, lo, f);
    // With 5 nodes, cell 2 and weight 0.5 give 2.5 / 4 = 0.625.
    return (lo + f) / (grid_.size(axis) - 1);
}

Vec3 MeasuredGrid::sample(const Vec3& rgb) const
{
    int lo[3];
    double f[3];
    for (int a = 0; a < 3; ++a)
        cell(a, rgb[size_t(a)], lo[a], f[a]);
    Vec3 out{0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 2, 1 and 0 of corner pick the upper node in red, green and blue. With weights 0.25,
        // 0.5 and 0, corner 4 counts 0.25 * 0.5 * 1 = 0.125 and corner 1 drops out.
        const int dr = (corner >> 2) & 1, dg = (corner >> 1) & 1, db = corner & 1;
        const double w = (dr ? f[0] : 1 - f[0]) * (dg ? f[1] : 1 - f[1]) * (db ? f[2] : 1 - f[2]);
        if (w == 0.0)
            continue;
        const Vec3& v = node(lo[0] + dr, lo[1] + dg, lo[2] + db);
        for (int c = 0; c < 3; ++c)
            out[size_t(c)] += w * v[size_t(c)];
    }
    return out;
}

void MeasuredGrid::slopes(const Vec3& rgb, double j[9]) const
{
    int lo[3];
    double f[3], s[3];
    for (int a = 0; a < 3; ++a) {
        cell(a, rgb[size_t(a)], lo[a], f[a]);
        s[a] = gridCellSlope(grid_.size(a), shaper_[size_t(a)], rgb[size_t(a)], lo[a]);
    }
    const Vec3* v[8];
    // The corner order matches sample(); cellSlopes knows the nodes only by their place in v, so
    // the order must not change here alone.
    for (int corner = 0; corner < 8; ++corner)
        v[corner] = &node(lo[0] + ((corner >> 2) & 1), lo[1] + ((corner >> 1) & 1), lo[2] + (corner & 1));
    cellSlopes(v, f, s, j);
}

} // namespace vemu
