// The profile library's own result codes beside ProfileKit's: unusable input, colour mode not found, other failure.
#pragma once

#include "profilekit/ProfileKit.h"

namespace tw {

constexpr IccProfError kIccProfFailure = static_cast<IccProfError>(1);
constexpr IccProfError kIccProfUnusableInput = static_cast<IccProfError>(5);
constexpr IccProfError kIccProfColorModeNotFound = static_cast<IccProfError>(6);

} // namespace tw
