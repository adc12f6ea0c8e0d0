/*
 * Cuts a text by repeated searches and keeps empty pieces: "a,,b" at "," gives "a", "" and "b".
 */
#include "MediaEmulation/SplitString.h"

namespace vora::http {

std::vector<std::string> split_string(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    // An empty separator is found at start itself and would never move it on, so the loop would
    // not end.
    if (separator.empty())
        return {text};
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type found = text.find(separator, start);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

} // namespace vora::http
