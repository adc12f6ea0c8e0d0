/*
 * Builds the literal in one pass over the bytes: short escapes for quotes, backslashes and common
 * line controls, numeric escapes for characters that matter to a script element, and plain copies
 * for the rest.
 */
#include "MediaEmulation/JsonString.h"

#include <cstdio>

namespace vora::http {

namespace {

void appendUnicodeEscape(std::string& out, unsigned code)
{
    // Backslash, u, four digits and the terminator take seven bytes, since no code passed here
    // exceeds 0x2029.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    out += escape;
}

} // namespace

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<':
        case '>':
        case '&':
        case '\'': appendUnicodeEscape(out, c); break;
        default:
            // U+2028 and U+2029 end a line in older script engines, even inside a string.
            if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                appendUnicodeEscape(out, 0x2000u + (static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x28u : 0x29u));
                // Skips the two continuation bytes; the loop itself steps past the lead byte.
                i += 2;
            } else if (c < 0x20 || c == 0x7F) {
                appendUnicodeEscape(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += "\"";
    return out;
}

} // namespace vora::http
