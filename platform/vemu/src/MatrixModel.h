// The matrix model of a display: black, three primaries and a tone curve each, with the white they make.
#pragma once

#include <array>

#include "MeasuredGrid.h"
#include "PatchGrid.h"
#include "ToneCurve.h"
#include "huecalc/ColourRecords.h"

namespace vemu {

class MatrixModel {
public:
    // From measurements on a grid patch list: corners for the colours, the grid's ramps for the
    // curves, or the tone data's channel ramps when they are given (tone may be null).
    static MatrixModel fromGrid(const PatchGrid& grid, const XYZColour* measured, int count, const XYZColour* tone,
                                int toneCount);
    // From measurements on a matrix patch list of that type (DeviceLists), followed or not by the tone
    // list; the curves come from the tone data when there are any (tone here or at the end of measured).
    static MatrixModel fromList(int type, const XYZColour* measured, int count, const XYZColour* tone, int toneCount);

    const Vec3& black() const { return black_; }
    const Vec3& white() const { return white_; }
    const Vec3& primary(int c) const { return primary_[size_t(c)]; }
    const ToneCurve& curve(int c) const { return curve_[size_t(c)]; }

    // Absolute XYZ the model gives for drive R, G, B (0..255): black plus each primary's share.
    Vec3 xyz(double R, double G, double B) const;

private:
    MatrixModel() = default;

    Vec3 black_{}, white_{};
    std::array<Vec3, 3> primary_{};
    std::array<ToneCurve, 3> curve_;
};

} // namespace vemu
