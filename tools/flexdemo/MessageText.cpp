/*
 * Turns messages into single lines of text and prints them under one lock. The byte form decodes
 * the leading name and shows what follows as hex, at most 32 bytes.
 */
#include "MessageText.h"

#include <cstdio>
#include <mutex>

#include "vora/FlexByteArray.h"

namespace flexdemo {

std::string stringsText(const std::vector<std::string>& strings)
{
    std::string out = "[";
    for (std::size_t i = 0; i < strings.size(); ++i) {
        if (i)
            out += ", ";
        out += "\"" + strings[i] + "\"";
    }
    return out + "]";
}

std::string bytesText(const unsigned char* data, unsigned long length)
{
    vora::FlexByteArray message(data, static_cast<unsigned int>(length));
    std::string out = message.readString();
    out += " +" + std::to_string(message.bytesAvailable()) + " bytes";
    // The unread bytes are the tail of the buffer, so its start is the length minus what remains.
    const unsigned char* rest = data ? data + (length - message.bytesAvailable()) : nullptr;
    // A blank, two hex digits and the terminator fill the four characters exactly.
    char hex[4];
    for (unsigned long i = 0; i < message.bytesAvailable() && i < 32; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", rest[i]);
        out += hex;
    }
    if (message.bytesAvailable() > 32)
        out += " ...";
    return out;
}

void printLine(const std::string& line)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> hold(mutex);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace flexdemo
