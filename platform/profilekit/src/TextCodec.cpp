/*
 * Converts between UTF-8 and wide strings and cuts text to fit fixed buffers. Decoding is strict
 * and throws at the first bad sequence, while encoding replaces a bad value with U+FFFD and
 * carries on. The methods share no mutable state and can be called in any order.
 */
#include "TextCodec.h"

#include <cstring>
#include <type_traits>

#include "profilekit/ProfileKitException.h"

namespace profilekit {

std::wstring TextCodec::fromUtf8(const std::string& s)
{
    std::wstring out;
    size_t i = 0;
    auto bad = [] { throw ProfileKitException(IccProfErrBadArgument, "text is not valid UTF-8"); };
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        // The lead byte fixes the length. E2 82 AC starts with cp 2 and takes two more bytes,
        // giving 0x82 and then 0x20AC.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else
            bad();
        // Checked up front so that s[i + k] stays inside the string.
        if (extra > 0 && i + extra >= s.size())
            bad();
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                bad();
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are refused.
        static const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            bad();
        out.push_back(static_cast<wchar_t>(cp));
        i += extra + 1;
    }
    return out;
}

std::string TextCodec::toUtf8(const std::wstring& w)
{
    std::string out;
    for (const wchar_t wc : w) {
        // wchar_t is signed on some platforms; the unsigned type of equal width keeps widening
        // from extending the sign.
        uint32_t cp = static_cast<uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(wc));
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

void TextCodec::copyOut(const std::string& text, char* buffer, size_t capacity)
{
    if (capacity == 0)
        return;
    // One byte is reserved for the NUL. For "ab" plus C3 A9 and capacity 4, n starts at 3, finds
    // A9 there and steps back to 2.
    size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    // Do not split a multi-byte character.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace profilekit
