// The running program's main bundle: its folder and its executable, as file URLs.
#pragma once

#include <optional>

#include "colorsync/Dictionary.h"

namespace ozk::util {

class MainBundle {
public:
    // The executable of the process; nothing when it cannot be read.
    static std::optional<twqz::colorsync::Url> executableURL();
    // "X.app" when the executable sits in "X.app/Contents/MacOS", else the executable's folder.
    static std::optional<twqz::colorsync::Url> bundleURL();
};

} // namespace ozk::util
