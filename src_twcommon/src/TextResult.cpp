#include "TextResult.h"

#include <cstring>

namespace tw {
namespace profile {

TextResult DeliverText(const std::string& text, char* buffer, unsigned long* length)
{
    const unsigned long needed = static_cast<unsigned long>(text.size()) + 1;
    if (buffer) {
        // The text may have grown since the query (the monitor is read again): never past the capacity.
        const bool fits = length && *length >= needed;
        if (length)
            *length = needed;
        if (!fits)
            return TextResult::TooSmall;
        std::memcpy(buffer, text.c_str(), needed);
        return TextResult::Delivered;
    }
    if (length)
        *length = needed;
    return TextResult::Delivered;
}

} // namespace profile
} // namespace tw
