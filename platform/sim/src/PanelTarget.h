// The white point and gamut a monitor's mode asks of its panel, as a matrix on the panel's linear light.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sim/Mat3.h"

namespace twqz::sim {

class PanelTarget {
public:
    using Chromaticity = std::array<double, 2>;
    using Primaries = std::array<double, 6>; // x, y of red, green, blue

    // The white a white-point value asks for: a temperature in kelvin (along the daylight locus, the
    // Planckian one below 4000 K, moved so that the stored default temperature is the native white) or
    // a named standard's white; nothing for the panel's own white (native, user, standard, unknown).
    static std::optional<Chromaticity> white(int32_t value, int32_t defaultValue, const Chromaticity& native);
    // The primaries a gamut index asks for; nothing for the native gamut (and for an unknown index).
    static std::optional<Primaries> primaries(int32_t gamut);
    // From the mode's linear RGB to the panel's: the target primaries clipped into the native gamut,
    // their sum the target white scaled so that no channel goes past full. Nothing when both are native.
    static std::optional<Mat3> matrix(const std::array<double, 8>& native, const Mat3& nativeToXYZ,
                                      const std::optional<Chromaticity>& white,
                                      const std::optional<Primaries>& primaries);
};

} // namespace twqz::sim
