/*
 * Packs text into a zlib stream in memory and unpacks it again. Inflating reads in blocks and
 * checks the total after each, so a small stream cannot grow without limit.
 */
#include "utils/ZlibText.h"

#include <sstream>

#include <Poco/DeflatingStream.h>
#include <Poco/Exception.h>
#include <Poco/InflatingStream.h>
#include <Poco/MemoryStream.h>

namespace tw::rizazoru {

std::vector<unsigned char> DeflateText(const std::string& text)
{
    std::ostringstream out;
    {
        Poco::DeflatingOutputStream deflate(out, Poco::DeflatingStreamBuf::STREAM_ZLIB);
        deflate.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing writes the end of the zlib stream; bytes taken from "out" before this would be
        // incomplete.
        deflate.close();
    }
    const std::string bytes = out.str();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::string InflateText(const unsigned char* data, std::size_t length)
{
    if (length == 0)
        throw Poco::IOException("no zlib stream");
    Poco::MemoryInputStream in(reinterpret_cast<const char*>(data), length);
    Poco::InflatingInputStream inflate(in, Poco::InflatingStreamBuf::STREAM_ZLIB);
    std::string text;
    char buffer[8192];
    while (inflate) {
        inflate.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(inflate.gcount()));
        // Tested after each block, so the text exceeds the limit by at most 8192 bytes before the
        // exception.
        if (text.size() > kMaxInflatedText)
            throw Poco::IOException("inflated text too long");
    }
    // A normal end sets only the end and fail bits. The stream catches an exception from its
    // buffer and sets the bad bit instead, so this bit tells damage from the end.
    if (inflate.bad())
        throw Poco::IOException("damaged zlib stream");
    return text;
}

} // namespace tw::rizazoru
