// The measured tone list: the red, green, blue and grey ramps, their curves and their classes.
#pragma once

#include <array>
#include <vector>

#include "ToneCurve.h"
#include "huecalc/ColourRecords.h"

namespace vemu {

class ToneRamps {
public:
    enum Ramp { Red, Green, Blue, Grey };

    // Classes of a ramp's shape.
    enum ToneClass { PowerLaw = 0, OtherCurve = 1, CrushedShadows = 2, Unusable = 3 };
    enum HighlightClass { Rising = 0, Clipped = 1, RolledOff = 2, Reversed = 3 };

    // Throws VemuException (bad argument) unless count is the tone list's length and every value is finite.
    ToneRamps(const XYZColour* tone, int count);

    const std::vector<double>& levels() const { return levels_; }
    const std::vector<double>& luminance(Ramp r) const { return y_[size_t(r)]; }
    // Throws VemuException (bad argument) for a ramp that does not rise.
    ToneCurve curve(Ramp r) const { return ToneCurve(levels_, luminance(r)); }

    ToneClass toneClass(Ramp r) const;
    // The class of the ramp's top, and the lowest level that reaches the full output.
    HighlightClass highlightClass(Ramp r, int* fullLevel) const;

private:
    // Output relative to the ramp's black and full readings; empty when it does not rise.
    std::vector<double> relative(Ramp r) const;
    // The levels as drives 0..1.
    std::vector<double> drives() const;

    std::vector<double> levels_;
    std::array<std::vector<double>, 4> y_;
};

} // namespace vemu
