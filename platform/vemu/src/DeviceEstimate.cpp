/*
 * Turns a measured patch list into XYZ at the nodes of a grid of another size. A grid list is
 * recognised from its count alone, shaped by the tone ramps if they follow it, and sampled at each
 * node's fractional position. Any other type goes to the matrix model, which is evaluated at the
 * node's levels. Both paths write through the same target index, so the output order does not
 * depend on the source.
 */
#include "DeviceEstimate.h"

#include <cmath>

#include "DeviceLists.h"
#include "MatrixModel.h"
#include "MeasuredGrid.h"
#include "ToneRamps.h"
#include "VemuException.h"
#include "vemu/LibVemu.h"

namespace vemu {

namespace {

constexpr int kMaxGrid = 256;

XYZColour colourOf(const Vec3& v)
{
    XYZColour c{v[0], v[1], v[2], 0.0, 0.0};
    const double sum = v[0] + v[1] + v[2];
    // Black with X + Y + Z of 0 has no chromaticity; x and y then stay 0 instead of becoming NaN.
    if (sum != 0.0) {
        c.x = v[0] / sum;
        c.y = v[1] / sum;
    }
    return c;
}

} // namespace

int DeviceEstimate::gridOf(int count, bool* withTone)
{
    // The bare grid is tried first, then the count less the 128 tone patches: 253 is no cube, but
    // 253 - 128 = 125 gives 5 with tone. The rounded root is cubed again to reject near misses,
    // and withTone is written only on success.
    for (int tone = 0; tone < 2; ++tone) {
        const long cube = long(count) - (tone ? DeviceLists::kToneCount : 0);
        const int m = int(std::lround(std::cbrt(double(cube))));
        if (m >= 2 && m <= kMaxGrid && long(m) * m * m == cube) {
            if (withTone)
                *withTone = tone == 1;
            return m;
        }
    }
    return 0;
}

size_t DeviceEstimate::estimate(int n, int type, const XYZColour* measured, int count, XYZColour* out)
{
    const int sizes[3] = {n, n, n};
    const PatchGrid target(sizes, 2, kMaxGrid);
    if (!out)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no result buffer");
    if (type == LIBVEMU_PATCHLIST_GRID) {
        bool withTone = false;
        const int m = gridOf(count, &withTone);
        if (m == 0)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "the measurement fits no grid");
        const int msizes[3] = {m, m, m};
        const PatchGrid mgrid(msizes, 2, kMaxGrid);
        // Only the cube's own patches go in here; the tone ramps, if present, start right behind
        // them.
        MeasuredGrid grid(mgrid, measured, int(mgrid.count()), MeasuredGrid::Scale::Absolute);
        if (withTone) {
            const ToneRamps ramps(measured + mgrid.count(), DeviceLists::kToneCount);
            grid.shapeBy({ramps.curve(ToneRamps::Red), ramps.curve(ToneRamps::Green), ramps.curve(ToneRamps::Blue)});
        }
        for (int r = 0; r < n; ++r)
            for (int g = 0; g < n; ++g)
                for (int b = 0; b < n; ++b)
                    out[target.index(r, g, b)] =
                        colourOf(grid.sample({double(r) / (n - 1), double(g) / (n - 1), double(b) / (n - 1)}));
        return target.count();
    }
    const MatrixModel model = MatrixModel::fromList(type, measured, count, nullptr, 0);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b)
                out[target.index(r, g, b)] =
                    colourOf(model.xyz(target.level(0, r), target.level(1, g), target.level(2, b)));
    return target.count();
}

} // namespace vemu
