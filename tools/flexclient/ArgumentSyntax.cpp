/*
 * Converts between typed command line items and Flex argument bytes, in both directions. Writing
 * takes one item at a time and appends to a buffer the caller owns, so a whole message is built by
 * repeated calls. Reading renders bytes either by a given list of types or by testing whether they
 * form a run of strings, with hex as the fallback. Numbers and hex bytes both pass through one
 * range-checked parser.
 */
#include "ArgumentSyntax.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "vora/Exception.h"

namespace flexclient {

namespace {

bool toLong(const std::string& text, long low, long high, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol reports overflow only through errno, which it never clears on success, so an old
    // value has to be reset first.
    errno = 0;
    // Base 0 accepts prefixes: 0x1F gives 31 and 010 is octal, giving 8.
    value = std::strtol(text.c_str(), &end, 0);
    // The end check rejects trailing characters, so 12x fails although strtol would return 12. The
    // output may already hold a number when the result is false.
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

std::string hex(const unsigned char* data, unsigned long length)
{
    std::string out;
    char two[4];
    for (unsigned long i = 0; i < length; ++i) {
        // The separator precedes every byte but the first: bytes 10 and 27 give "0a 1b". Four
        // chars hold a space, two digits and the terminator.
        std::snprintf(two, sizeof two, "%s%02x", i ? " " : "", data[i]);
        out += two;
    }
    return out;
}

} // namespace

bool appendArgument(const std::string& item, vora::FlexByteArray& out, std::string& error)
{
    // Only the first colon position is fixed, so s:a:b keeps a:b as its text, and s: alone is a
    // valid empty string.
    if (item.size() < 2 || item[1] != ':') {
        error = "\"" + item + "\" is not TYPE:VALUE";
        return false;
    }
    const char type = item[0];
    const std::string value = item.substr(2);
    long number = 0;
    // A break from a case leads to the shared bad value message below; cases with a message of
    // their own return directly.
    switch (type) {
    case 'i':
        if (!toLong(value, INT_MIN, INT_MAX, number))
            break;
        out.writeInt(static_cast<int>(number));
        return true;
    case 'h':
        if (!toLong(value, SHRT_MIN, SHRT_MAX, number))
            break;
        out.writeShort(static_cast<short>(number));
        return true;
    case 'c':
        if (!toLong(value, 0, 255, number))
            break;
        out.writeByte(static_cast<unsigned char>(number));
        return true;
    case 'b':
        if (value == "1" || value == "true")
            out.writeBool(true);
        else if (value == "0" || value == "false")
            out.writeBool(false);
        else
            break;
        return true;
    case 'd': {
        // The last colon separates the digit count, so 0.5:2 is the value 0.5 with 2 digits.
        std::size_t colon = value.rfind(':');
        long digits = 0;
        if (colon == std::string::npos || !toLong(value.substr(colon + 1), 0, 9, digits))
            break;
        char* end = nullptr;
        std::string text = value.substr(0, colon);
        double x = std::strtod(text.c_str(), &end);
        // strtod on empty text also stops at the terminator, so emptiness needs its own check.
        if (text.empty() || *end != '\0')
            break;
        try {
            out.writeDouble(x, static_cast<unsigned>(digits));
        } catch (const vora::exception& e) {
            error = "\"" + item + "\": " + e.getMessage();
            return false;
        }
        return true;
    }
    case 's': out.writeString(value); return true;
    case 'x': {
        if (value.size() % 2)
            break;
        std::string bytes;
        for (std::size_t i = 0; i < value.size(); i += 2) {
            long byte = 0;
            // The prefix makes the parser read each pair as hex: 0a1b becomes the bytes 10 and 27.
            // Bytes are gathered first, so a bad pair leaves the output buffer untouched.
            if (!toLong("0x" + value.substr(i, 2), 0, 255, byte))
                return error = "\"" + item + "\" holds a bad hex byte", false;
            bytes.push_back(static_cast<char>(byte));
        }
        out.writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        return true;
    }
    default: error = "\"" + item + "\": unknown type '" + std::string(1, type) + "' (i h c b d s x)"; return false;
    }
    error = "\"" + item + "\": bad value for type '" + std::string(1, type) + "'";
    return false;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    char escape[8];
    // Taking the characters as unsigned keeps bytes from 0x80 up positive, so 0xC3 prints as \xc3
    // and not as a sign-extended number.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string decodedText(const unsigned char* data, unsigned long length, const std::string& types)
{
    vora::FlexByteArray in(data, static_cast<unsigned int>(length));
    std::string out;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const char type = types[i];
        // Separators are optional: "i,s,d" and "isd" read the same items.
        if (type == ',' || type == ' ')
            continue;
        const unsigned long before = in.bytesAvailable();
        std::string item;
        switch (type) {
        case 'i': item = "i:" + std::to_string(in.readInt()); break;
        case 'h': item = "h:" + std::to_string(in.readShort()); break;
        case 'c': item = "c:" + std::to_string(in.readByte()); break;
        case 'b': item = std::string("b:") + (in.readBool() ? "1" : "0"); break;
        case 'd': {
            char text[64];
            std::snprintf(text, sizeof text, "d:%g", in.readDouble());
            item = text;
            break;
        }
        case 's': item = "s:" + quoted(in.readString()); break;
        default: item = std::string("?") + type; break;
        }
        // A read that found too few bytes takes none: stop there.
        if (in.bytesAvailable() == before && type != 's')
            break;
        out += (out.empty() ? "" : " ") + item;
    }
    if (in.bytesAvailable()) {
        // Unread bytes are the tail of the input: with 10 bytes in all and 3 left, the hex starts
        // at offset 7.
        const unsigned char* rest = data + (length - in.bytesAvailable());
        out += (out.empty() ? "" : " ") + std::string("[") + hex(rest, in.bytesAvailable()) + "]";
    }
    return out;
}

std::string guessedText(const unsigned char* data, unsigned long length)
{
    vora::FlexByteArray in(data, static_cast<unsigned int>(length));
    std::string out;
    // Four bytes is the size of a string's length prefix; a shorter remainder cannot hold another
    // string.
    while (in.bytesAvailable() >= 4) {
        const unsigned long before = in.bytesAvailable();
        std::string text = in.readString();
        if (in.bytesAvailable() == before && !text.empty())
            break;
        if (in.bytesAvailable() == before)
            break;
        out += (out.empty() ? "" : " ") + std::string("s:") + quoted(text);
    }
    // The strings count only if they use up the input exactly. One byte left over discards them
    // and the whole input is shown as hex; empty input gives an empty result.
    if (in.bytesAvailable() == 0 && length)
        return out;
    return length ? "[" + hex(data, length) + "]" : std::string();
}

} // namespace flexclient
