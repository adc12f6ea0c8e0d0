// One Flex frame on the wire: a 13-byte header and a strings-form or bytes-form payload.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vora {

class FlexFrame {
public:
    static constexpr unsigned long kHeaderSize = 13;
    // Longer frames end the connection rather than being buffered.
    static constexpr unsigned long kMaxFrameSize = 64ul << 20;
    static constexpr unsigned long kMaxStringLength = 0xFFFF;
    static constexpr unsigned short kProtocol = 1;
    static constexpr unsigned short kKindStrings = 0;
    static constexpr unsigned short kKindBytes = 1;

    unsigned short protocol = kProtocol;
    unsigned short kind = kKindStrings;
    std::uint32_t threadId = 0;
    bool replyFlag = false;
    std::vector<unsigned char> payload;

    // Every non-zero kind is the bytes form.
    bool isBytes() const { return kind != kKindStrings; }
    // The strings of a strings-form payload; throws vora::no_data when a count
    // runs past the end.
    std::vector<std::string> strings() const;

    // Whole frames, ready to send. Throw vora::invalid_argument for a string
    // longer than 65535 bytes or a frame longer than kMaxFrameSize.
    static std::vector<unsigned char> encodeStrings(const std::vector<std::string>& strings, std::uint32_t threadId,
                                                    bool replyFlag);
    static std::vector<unsigned char> encodeBytes(const unsigned char* bytes, unsigned long length,
                                                  std::uint32_t threadId, bool replyFlag);
    // Only the 13 header bytes of a frame whose payload of payloadLength bytes the caller sends after them.
    // Throws vora::invalid_argument as the encoders do.
    static void appendHeader(std::vector<unsigned char>& out, unsigned long payloadLength, unsigned short kind,
                             std::uint32_t threadId, bool replyFlag);
    // The id a frame carries for the calling thread (the low 32 bits of its identity).
    static std::uint32_t currentThreadWireId();
};

} // namespace vora
