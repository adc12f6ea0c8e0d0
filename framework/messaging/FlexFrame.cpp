/*
 * Builds the bytes of outgoing frames and splits the payload of received strings frames. A frame
 * is a 13-byte little-endian header followed by the payload; both encoders compute the payload
 * length first, let appendHeader check and write it, and then append the data.
 */
#include "vora/FlexFrame.h"

#include "vora/Exception.h"
#include "vora/ThreadID.h"

namespace vora {

namespace {

void putU16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void putU32(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

} // namespace

void FlexFrame::appendHeader(std::vector<unsigned char>& out, unsigned long payloadLength, unsigned short kind,
                             std::uint32_t threadId, bool replyFlag)
{
    // Comparing against the limit less the header avoids a sum that could wrap, and keeps the
    // total within the 32-bit length field. That field counts the header too: a 4-byte payload is
    // sent as length 17.
    if (payloadLength > kMaxFrameSize - kHeaderSize)
        throw invalid_argument("message too long for one frame");
    putU32(out, static_cast<std::uint32_t>(kHeaderSize + payloadLength));
    putU16(out, kProtocol);
    putU16(out, kind);
    putU32(out, threadId);
    out.push_back(replyFlag ? 1 : 0);
}

// Each string is a 2-byte length and its bytes, so 02 00 61 62 yields "ab" and an empty payload
// yields no strings. A length that runs past the end throws no_data, on which the receive loop
// drops this frame and goes on.
std::vector<std::string> FlexFrame::strings() const
{
    std::vector<std::string> result;
    std::size_t at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 2)
            throw no_data("can not read data");
        std::size_t count = payload[at] | (static_cast<std::size_t>(payload[at + 1]) << 8);
        at += 2;
        if (payload.size() - at < count)
            throw no_data("can not read data");
        result.emplace_back(reinterpret_cast<const char*>(payload.data() + at), count);
        at += count;
    }
    return result;
}

std::vector<unsigned char> FlexFrame::encodeStrings(const std::vector<std::string>& strings, std::uint32_t threadId,
                                                    bool replyFlag)
{
    unsigned long payloadLength = 0;
    for (const std::string& s : strings) {
        if (s.size() > kMaxStringLength)
            throw invalid_argument("string longer than 65535 bytes cannot be framed");
        payloadLength += 2 + s.size();
        // Checked in each round, so the sum stays small and an oversized message is refused before
        // memory is reserved for it.
        if (payloadLength > kMaxFrameSize)
            throw invalid_argument("message too long for one frame");
    }
    std::vector<unsigned char> out;
    out.reserve(kHeaderSize + payloadLength);
    appendHeader(out, payloadLength, kKindStrings, threadId, replyFlag);
    for (const std::string& s : strings) {
        putU16(out, static_cast<unsigned>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

std::vector<unsigned char> FlexFrame::encodeBytes(const unsigned char* bytes, unsigned long length,
                                                  std::uint32_t threadId, bool replyFlag)
{
    std::vector<unsigned char> out;
    // For an oversized length the reserve is skipped, so that the caller gets invalid_argument
    // from appendHeader and not a failed allocation.
    if (length <= kMaxFrameSize - kHeaderSize)
        out.reserve(kHeaderSize + length);
    appendHeader(out, length, kKindBytes, threadId, replyFlag);
    if (bytes && length)
        out.insert(out.end(), bytes, bytes + length);
    return out;
}

// Requests are registered under this same narrowed id, which lets the id in an answer frame find
// its waiter.
std::uint32_t FlexFrame::currentThreadWireId() { return static_cast<std::uint32_t>(GetCurrentThreadID()); }

} // namespace vora
