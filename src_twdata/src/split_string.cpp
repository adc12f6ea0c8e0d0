#include "tw/split_string.h"

namespace tw {

std::vector<std::string> split_string(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    std::string::size_type current = 0;
    std::string::size_type searchFrom = 0;
    for (;;) {
        const std::string::size_type match = text.find(separator, searchFrom);
        if (match == std::string::npos) {
            pieces.push_back(current < text.size() ? text.substr(current) : std::string());
            return pieces;
        }
        // With a separator longer than one character a match can start before the current
        // position; such a piece is empty.
        pieces.push_back(match > current ? text.substr(current, match - current) : std::string());
        current = match + separator.size();
        searchFrom = match + 1;
    }
}

} // namespace tw
