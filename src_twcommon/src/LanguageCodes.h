// Language and country codes of localised profile texts: two ASCII letters, the first in the high byte.
#pragma once

#include <cstdint>

namespace tw {
namespace profile {

constexpr uint16_t kEnglish = 0x656e;
constexpr uint16_t kUS = 0x5553;
constexpr uint16_t kJapanese = 0x6a61;
constexpr uint16_t kJapan = 0x4a50;

} // namespace profile
} // namespace tw
