// The options of one display profile: ICC version, black reflection, luminance tag.
#pragma once

#include <cstdint>

namespace tw {

constexpr uint32_t kIccProfVersion22 = 0x02200000;
constexpr uint32_t kIccProfVersion42 = 0x04200000;

struct IccProfCreateOptionType {
    uint32_t version = kIccProfVersion42;
    bool reflectBlackLevels = false;
    bool create3DLut = false; // carried for the caller; the profile writer does not read it
    bool createLuminanceTag = false;
};

} // namespace tw
