/*
 * Turns text into int or unsigned int without overflowing: scan collects the sign and a 64-bit
 * magnitude, and each public function then limits that to its own type.
 */
#include "NumberText.h"

#include <climits>
#include <cstdint>

namespace tw {
namespace number_text {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Reads the sign and the magnitude, saturating once the magnitude passes 2^32.
void scan(const char* text, bool& negative, std::uint64_t& magnitude)
{
    negative = false;
    magnitude = 0;
    const char* p = text;
    while (isSpace(*p))
        ++p;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // The cap of 2^33 lies above UINT_MAX, so a capped number is still recognised as too large by
    // both callers. One more step from below it stays under 10 * 2^33, far inside 64 bits.
    const std::uint64_t cap = std::uint64_t(1) << 33;
    while (*p >= '0' && *p <= '9') {
        if (magnitude < cap)
            magnitude = magnitude * 10 + std::uint64_t(*p - '0');
        ++p;
    }
    if (magnitude > cap)
        magnitude = cap;
}

} // namespace

int toInt(const char* text)
{
    bool negative;
    std::uint64_t magnitude;
    scan(text, negative, magnitude);
    if (negative) {
        // Catches 2147483648 and above before the negation, as int cannot hold that magnitude.
        if (magnitude >= std::uint64_t(INT_MAX) + 1)
            return INT_MIN;
        return -static_cast<int>(magnitude);
    }
    if (magnitude > std::uint64_t(INT_MAX))
        return INT_MAX;
    return static_cast<int>(magnitude);
}

unsigned int toUInt(const char* text)
{
    bool negative;
    std::uint64_t magnitude;
    scan(text, negative, magnitude);
    // Clamps before the sign is applied, so "-5000000000" gives 4294967295.
    if (magnitude > std::uint64_t(UINT_MAX))
        return UINT_MAX;
    const unsigned int value = static_cast<unsigned int>(magnitude);
    return negative ? 0u - value : value;
}

} // namespace number_text
} // namespace tw
