/*
 * Builds a 128-byte EDID block field by field, writing the offsets that DetectScreens and Screen
 * read. Setters return the block for chaining, and no checksum is computed.
 */
#include "EdidBlock.h"

EdidBlock::EdidBlock() : bytes(128, 0)
{
    const std::uint8_t header[8] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    for (int i = 0; i < 8; ++i)
        bytes[i] = header[i];
}

EdidBlock& EdidBlock::descriptor(std::size_t at, std::uint8_t tag, const std::string& text13)
{
    bytes[at] = bytes[at + 1] = bytes[at + 2] = 0;
    bytes[at + 3] = tag;
    bytes[at + 4] = 0;
    // Text beyond 13 characters is dropped and shorter text is filled with zeros.
    for (std::size_t i = 0; i < 13; ++i)
        bytes[at + 5 + i] = i < text13.size() ? static_cast<std::uint8_t>(text13[i]) : 0;
    return *this;
}

EdidBlock& EdidBlock::idSerial(std::uint32_t serial)
{
    for (int i = 0; i < 4; ++i)
        bytes[12 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
    return *this;
}

EdidBlock& EdidBlock::native(unsigned width, unsigned height)
{
    bytes[56] = static_cast<std::uint8_t>(width & 0xFF);
    // The upper four bits go in the high nibble, so sizes up to 4095 fit; 3840 is stored as 0x00
    // and 0xF0.
    bytes[58] = static_cast<std::uint8_t>((width >> 8) << 4);
    bytes[59] = static_cast<std::uint8_t>(height & 0xFF);
    bytes[61] = static_cast<std::uint8_t>((height >> 8) << 4);
    return *this;
}

EdidBlock& EdidBlock::chroma(const unsigned (&v)[8])
{
    // The two low bits of each value are packed here, the upper eight below: 655 becomes 163 in
    // byte 27 and 3 in the top bits of byte 25.
    bytes[25] = static_cast<std::uint8_t>(((v[0] & 3) << 6) | ((v[1] & 3) << 4) | ((v[2] & 3) << 2) | (v[3] & 3));
    bytes[26] = static_cast<std::uint8_t>(((v[4] & 3) << 6) | ((v[5] & 3) << 4) | ((v[6] & 3) << 2) | (v[7] & 3));
    for (int i = 0; i < 8; ++i)
        bytes[27 + i] = static_cast<std::uint8_t>(v[i] >> 2);
    return *this;
}

EdidBlock& EdidBlock::brokenHeader()
{
    bytes[7] = 0x01;
    return *this;
}
