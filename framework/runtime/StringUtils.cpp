/*
 * Joins and splits strings, and passes text between the system encoding and UTF-8, both taken to
 * be UTF-8 here. The two conversions change no bytes; they only reject malformed text through
 * isValidUtf8.
 */
#include "vora/StringUtils.h"

namespace vora {

namespace {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::string& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        std::size_t n;
        unsigned long cp;
        if (c < 0x80) {
            ++p;
            // C0 and C1 could only start overlong forms, so two-byte leads begin at C2 and need no
            // range check later.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The whole sequence must fit before its continuation bytes are read.
        if (static_cast<std::size_t>(end - p) < n + 1)
            return false;
        for (std::size_t i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

} // namespace

std::string join_strings(const std::vector<std::string>& items, const std::string& separator)
{
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Separators go between items only, so an empty list gives an empty string and empty items
        // still count: "a", "", "b" with "," gives "a,,b".
        if (i)
            result += separator;
        result += items[i];
    }
    return result;
}

std::vector<std::string> split_string(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    // An empty separator would be found at every position, so the text is returned whole as one
    // piece.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t position = 0;
    for (;;) {
        std::size_t found = text.find(separator, position);
        if (found == std::string::npos) {
            // The rest is added even when empty, so the result has at least one piece, also for an
            // empty text.
            pieces.push_back(text.substr(position));
            return pieces;
        }
        pieces.push_back(text.substr(position, found - position));
        position = found + 1;
    }
}

std::string system_to_utf8(const std::string& path)
{
    // An empty result stands for both empty and malformed input; callers cannot tell the two
    // apart.
    if (path.empty() || !isValidUtf8(path))
        return std::string();
    return path;
}

std::string utf8_to_system(const std::string& text)
{
    if (text.empty() || !isValidUtf8(text))
        return std::string();
    return text;
}

} // namespace vora
