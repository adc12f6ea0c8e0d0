/*
 * Turns command argument texts into sensors, mode and observer numbers and integers. The numeric
 * conversions share one strict digit parser that stores a result only on success, so a caller's
 * variable survives bad text, while the mode and observer lookups cannot fail and fall back to 0.
 */
#include "SensorArguments.h"

#include <limits>

namespace vora_proc {

namespace {

// Digits only, no sign or blanks, and no overflow of max.
bool parseDigits(const std::string& text, unsigned long long max, unsigned long long& value)
{
    if (text.empty() || text.size() > 20)
        return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        unsigned digit = static_cast<unsigned>(c - '0');
        // Tested before multiplying, so the next step cannot pass max or wrap. With max 4294967295
        // and v 429496729, digit 5 gives the bound 429496729 and passes; digit 6 gives 429496728
        // and is refused.
        if (v > (max - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

} // namespace

vora::ColorSensorManager::SensorPtr GetColorSensor(const std::string& handle)
{
    // A plain stream conversion would read "12x" as 12 and "-1" as the largest handle.
    unsigned long long value = 0;
    if (!parseDigits(handle, std::numeric_limits<unsigned long>::max(), value))
        return nullptr;
    return vora::ColorSensorManager::Inst().getColorSensor(static_cast<unsigned long>(value));
}

int GetMeasurementModeFromArg(const std::string& text)
{
    if (text == "reflectance")
        return 1;
    if (text == "ambient")
        return 2;
    return 0;
}

int GetObserverKeyFromArg(const std::string& text) { return text == "10Deg" ? 1 : 0; }

bool parseUnsigned(const std::string& text, std::uint32_t& value)
{
    unsigned long long v = 0;
    if (!parseDigits(text, std::numeric_limits<std::uint32_t>::max(), v))
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool parseSigned(const std::string& text, std::int32_t& value)
{
    bool negative = !text.empty() && text[0] == '-';
    unsigned long long v = 0;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    unsigned long long limit = negative ? 2147483648ULL : 2147483647ULL;
    if (!parseDigits(negative ? text.substr(1) : text, limit, v))
        return false;
    value = negative ? static_cast<std::int32_t>(-static_cast<long long>(v)) : static_cast<std::int32_t>(v);
    return true;
}

} // namespace vora_proc
