// Matrix/TRC display profiles written with the colour engine for the tests, and what the engine says of them.
#pragma once

#include <array>
#include <string>

namespace validation_test {

using XYZ = std::array<double, 3>;

struct ProfileSpec {
    XYZ white{0.9505, 1.0, 1.089};   // native white, Y = 1
    XYZ red{0.4124, 0.2126, 0.0193}; // native primaries
    XYZ green{0.3576, 0.7152, 0.1192};
    XYZ blue{0.1805, 0.0722, 0.9505};
    std::array<double, 3> gamma{2.2, 2.2, 2.2};
    double luminance = 0.0; // none when 0
    bool chad = true;       // else the media white is the native white and there is no chad tag
};

// Writes the profile; false when the engine refused.
bool writeProfile(const std::string& path, const ProfileSpec& spec);
// The profile's colorants as stored (adapted to D50).
std::array<XYZ, 3> storedColorants(const std::string& path);
// Bradford adaptation of v from the white `from` to the white `to`, by the engine.
XYZ adapt(const XYZ& v, const XYZ& from, const XYZ& to);
XYZ d50();

} // namespace validation_test
