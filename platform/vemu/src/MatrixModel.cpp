/*
 * Turns display measurements into an additive model: black, white, three full primaries and a tone
 * curve per channel. Both builders check the measurements before indexing them, and take the
 * curves from tone data when there is some, or else from the luminance along the measured ramps.
 * Evaluation starts at black and adds each channel's curve value times its primary less black; the
 * stored white takes no part in it.
 */
#include "MatrixModel.h"

#include <optional>
#include <vector>

#include "DeviceLists.h"
#include "ToneRamps.h"
#include "VemuException.h"
#include "vemu/LibVemu.h"

namespace vemu {

namespace {

Vec3 vec(const XYZColour& c) { return {c.X, c.Y, c.Z}; }

// An empty result makes the builders fall back on the measured ramps.
std::optional<ToneRamps> toneOf(const XYZColour* tone, int toneCount)
{
    if (!tone || toneCount <= 0)
        return std::nullopt;
    return ToneRamps(tone, toneCount);
}

} // namespace

MatrixModel MatrixModel::fromGrid(const PatchGrid& grid, const XYZColour* measured, int count, const XYZColour* tone,
                                  int toneCount)
{
    MeasuredGrid::requireFinite(measured, count, grid.count());
    const std::optional<ToneRamps> ramps = toneOf(tone, toneCount);
    const int n[3] = {grid.size(0), grid.size(1), grid.size(2)};
    MatrixModel m;
    m.black_ = vec(measured[0]);
    m.white_ = vec(measured[count - 1]);
    for (int c = 0; c < 3; ++c) {
        m.primary_[size_t(c)] =
            vec(measured[grid.index(c == 0 ? n[0] - 1 : 0, c == 1 ? n[1] - 1 : 0, c == 2 ? n[2] - 1 : 0)]);
        if (ramps) {
            m.curve_[size_t(c)] = ramps->curve(ToneRamps::Ramp(c));
            continue;
        }
        std::vector<double> levels, y;
        for (int i = 0; i < n[c]; ++i) {
            levels.push_back(grid.level(c, i));
            // The other two channels stay at node 0, so each ramp starts at the black patch and
            // ends at the channel's primary.
            y.push_back(measured[grid.index(c == 0 ? i : 0, c == 1 ? i : 0, c == 2 ? i : 0)].Y);
        }
        m.curve_[size_t(c)] = ToneCurve(levels, y);
    }
    return m;
}

MatrixModel MatrixModel::fromList(int type, const XYZColour* measured, int count, const XYZColour* tone, int toneCount)
{
    if (!DeviceLists::isMatrixType(type))
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "unsupported matrix type");
    const size_t listCount = DeviceLists::matrixCount(type);
    const bool trailingTone = count > 0 && size_t(count) == listCount + DeviceLists::kToneCount;
    MeasuredGrid::requireFinite(measured, trailingTone ? int(listCount) : count, listCount);
    // A tone list passed by the caller wins over one at the end of measured, whose values are then
    // left unread.
    if (trailingTone && (!tone || toneCount <= 0)) {
        tone = measured + listCount;
        toneCount = DeviceLists::kToneCount;
    }
    const std::optional<ToneRamps> ramps = toneOf(tone, toneCount);

    MatrixModel m;
    m.black_ = vec(measured[DeviceLists::MBlack]);
    m.white_ = vec(measured[DeviceLists::MWhite]);
    const int inner = DeviceLists::kRampLevels - 2;
    for (int c = 0; c < 3; ++c) {
        m.primary_[size_t(c)] = vec(measured[DeviceLists::MRed + c]);
        if (ramps) {
            m.curve_[size_t(c)] = ramps->curve(type == DeviceLists::kSharedTone ? ToneRamps::Grey : ToneRamps::Ramp(c));
            continue;
        }
        // The ramp runs from black through the inner levels to the full primary (or white, for grey).
        const int first = DeviceLists::MatrixHeadCount + (type == DeviceLists::kSharedTone ? 0 : c * inner);
        // The inner patches leave out both ends, so black supplies level 0 here and the primary or
        // white supplies 255 after the loop.
        std::vector<double> levels{0.0}, y{m.black_[1]};
        for (int i = 0; i < inner; ++i) {
            levels.push_back(DeviceLists::level(i + 1, DeviceLists::kRampLevels));
            y.push_back(measured[first + i].Y);
        }
        levels.push_back(255.0);
        y.push_back(type == DeviceLists::kSharedTone ? m.white_[1] : m.primary_[size_t(c)][1]);
        m.curve_[size_t(c)] = ToneCurve(levels, y);
    }
    return m;
}

Vec3 MatrixModel::xyz(double R, double G, double B) const
{
    const double drive[3] = {R / 255.0, G / 255.0, B / 255.0};
    Vec3 out = black_;
    for (int c = 0; c < 3; ++c) {
        // Black is taken off each primary so that it counts once: with black Y 0.5, primaries Y
        // 20, 70 and 10 and all curves at 1, Y is 0.5 + 19.5 + 69.5 + 9.5 = 99.
        const double t = curve_[size_t(c)].value(drive[c]);
        for (int k = 0; k < 3; ++k)
            out[size_t(k)] += t * (primary_[size_t(c)][size_t(k)] - black_[size_t(k)]);
    }
    return out;
}

} // namespace vemu
