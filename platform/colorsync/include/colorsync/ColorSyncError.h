// The one exception of the colour-management stand-in.
#pragma once

#include <stdexcept>
#include <string>

namespace twqz::colorsync {

class ColorSyncError : public std::runtime_error {
public:
    explicit ColorSyncError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace twqz::colorsync
