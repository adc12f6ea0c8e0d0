#include "api/LogText.h"

#include <cstdio>

#include <cctype>

namespace tw {
namespace rizazoru {
namespace api {

namespace {

// White space as the XML parser counts it: form feed and vertical tab too.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

enum Tag { kOther, kOpening, kEnd };

// The tag that starts with the "<" at `at`, if it names the element. The parser lets white space follow
// the "<" and end the name, so this does too. `end` is past the tag's ">" (npos when it has none).
Tag tagAt(const std::string& xml, std::size_t at, const std::string& name, std::size_t& end)
{
    std::size_t p = at + 1;
    while (p < xml.size() && isSpace(xml[p]))
        ++p;
    const bool closing = p < xml.size() && xml[p] == '/';
    if (closing) {
        ++p;
        while (p < xml.size() && isSpace(xml[p]))
            ++p;
    }
    // "<PCCodeX>" is another element.
    if (xml.compare(p, name.size(), name) != 0 || (p + name.size() < xml.size() && isNameChar(xml[p + name.size()])))
        return kOther;
    end = xml.find('>', p + name.size());
    if (end != std::string::npos)
        ++end;
    return closing ? kEnd : kOpening;
}

void maskElement(std::string& xml, const std::string& name)
{
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string::npos) {
        std::size_t textStart = std::string::npos;
        if (tagAt(xml, at, name, textStart) != kOpening) {
            ++at;
            continue;
        }
        if (textStart == std::string::npos)
            return;
        // "<PCCode/>" holds nothing.
        if (xml[textStart - 2] == '/') {
            at = textStart;
            continue;
        }
        std::size_t textEnd = textStart, closeEnd = std::string::npos;
        while ((textEnd = xml.find('<', textEnd)) != std::string::npos && tagAt(xml, textEnd, name, closeEnd) != kEnd)
            ++textEnd;
        if (textEnd == std::string::npos || closeEnd == std::string::npos)
            return;
        xml.replace(textStart, textEnd - textStart, "****");
        // Past the mask and the end tag.
        at = textStart + 4 + (closeEnd - textEnd);
    }
}

// The length of the well-formed UTF-8 sequence at `at`, 0 when there is none.
std::size_t sequenceAt(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // No overlong forms, no surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // No overlong forms, nothing past U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

std::string EscapeForLog(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceAt(text, at);
        if (length == 0) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at]));
            out += escaped;
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

std::string MaskCodes(const std::string& xml)
{
    std::string masked = xml;
    maskElement(masked, "PCCode");
    maskElement(masked, "ConnectionCode");
    return masked;
}

std::string CutForLog(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return EscapeForLog(text);
    // Back to the start of a sequence the cut would split.
    std::size_t start = limit;
    while (start > 0 && limit - start < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    const std::size_t cut = start < limit && sequenceAt(text, start) > limit - start ? start : limit;
    return EscapeForLog(text.substr(0, cut)) + "... (" + std::to_string(text.size() - cut) + " more bytes)";
}

} // namespace api
} // namespace rizazoru
} // namespace tw
