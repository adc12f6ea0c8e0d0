// Text conversions through a string stream with its default formatting.
#pragma once
#include <sstream>
#include <string>

namespace vora {

// Writes the value to a stream and reads it back as the target type. A text
// result is one word (it ends at the first white space). Text that holds no
// number gives a value-initialised target (0).
template <typename Target, typename Source>
Target lexical_cast(const Source& value)
{
    std::stringstream stream(std::ios::in | std::ios::out);
    stream << value;
    Target result{};
    stream >> result;
    return result;
}

} // namespace vora
