// Reading and setting the profile that colour management assigns to a display.
#pragma once

#include <cstdint>
#include <string>

#include "Result.h"

namespace ozk::cm::detail {

// The path of the display's profile in effect.
Result<std::string, Error> get_profile(std::uint32_t display);
// Makes the file the display's default (custom) profile.
Result<Void, Error> set_profile(std::uint32_t display, const std::string& path);

} // namespace ozk::cm::detail
