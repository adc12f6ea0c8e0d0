/*
 * Assembles a 128-byte EDID block for a simulated monitor, with the identity from the entry and
 * the colours and native size from the model. Fields are written at fixed offsets into a zeroed
 * buffer, so a byte that is not set stays 0. The checksum has to come last, because it covers the
 * 127 bytes before it.
 */
#include "sim/Edid.h"

#include <cmath>
#include <cstdlib>

namespace twqz::sim {

namespace {

// Fills the descriptor that starts at the given offset. Longer strings are cut at 13 characters
// and then get no terminator; "ABC" becomes three letters, 0x0A and nine spaces.
void text(std::vector<std::uint8_t>& e, std::size_t at, std::uint8_t tag, const std::string& s)
{
    e[at + 3] = tag;
    std::size_t i = 0;
    for (; i < s.size() && i < 13; ++i)
        e[at + 5 + i] = static_cast<std::uint8_t>(s[i]);
    if (i < 13)
        e[at + 5 + i++] = 0x0A;
    for (; i < 13; ++i)
        e[at + 5 + i] = 0x20;
}

} // namespace

std::vector<std::uint8_t> Edid::build(const MonitorEntry& monitor, const MonitorModel& model)
{
    std::vector<std::uint8_t> e(128, 0);
    const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header, header + 8, e.begin());
    // Maker "SIM": three 5-bit letters.
    unsigned id = ((('S' - '@') & 31) << 10) | ((('I' - '@') & 31) << 5) | (('M' - '@') & 31);
    // High byte first, unlike the serial below: 19, 9 and 13 pack to 0x4D2D.
    e[8] = static_cast<std::uint8_t>(id >> 8);
    e[9] = static_cast<std::uint8_t>(id & 0xFF);
    // A serial that does not begin with a number gives 0 here; its text still goes into a
    // descriptor.
    std::uint32_t serial = static_cast<std::uint32_t>(std::strtoul(monitor.serial.c_str(), nullptr, 10));
    for (int i = 0; i < 4; ++i)
        e[12 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
    e[17] = 36; // 2026
    e[18] = 1;
    e[19] = 4;
    e[20] = 0xA5; // digital, 10 bits
    // Chromaticities, 10 bits each: low bits in 25 and 26, high bits in 27 to 34.
    const auto& p = model.primaries();
    unsigned v[8];
    // For example 0.64 becomes 655, with low bits 3 and high byte 163.
    for (int i = 0; i < 8; ++i)
        v[i] = static_cast<unsigned>(std::lround(p[i] * 1024.0)) & 0x3FF;
    e[25] = static_cast<std::uint8_t>(((v[0] & 3) << 6) | ((v[1] & 3) << 4) | ((v[2] & 3) << 2) | (v[3] & 3));
    e[26] = static_cast<std::uint8_t>(((v[4] & 3) << 6) | ((v[5] & 3) << 4) | ((v[6] & 3) << 2) | (v[7] & 3));
    for (int i = 0; i < 8; ++i)
        e[27 + i] = static_cast<std::uint8_t>(v[i] >> 2);
    for (int i = 38; i < 54; ++i)
        e[i] = 0x01; // no standard timings
    // First detailed timing: the native size.
    unsigned w = static_cast<unsigned>(model.fact("width")), h = static_cast<unsigned>(model.fact("height"));
    unsigned hb = 160, vb = 40;
    e[54] = 0x10;
    e[55] = 0x27;
    e[56] = static_cast<std::uint8_t>(w & 0xFF);
    e[57] = static_cast<std::uint8_t>(hb & 0xFF);
    // The upper four bits of both numbers share a byte: 1920 is 0x780, so this is 0x70.
    e[58] = static_cast<std::uint8_t>(((w >> 8) << 4) | (hb >> 8));
    e[59] = static_cast<std::uint8_t>(h & 0xFF);
    e[60] = static_cast<std::uint8_t>(vb & 0xFF);
    e[61] = static_cast<std::uint8_t>(((h >> 8) << 4) | (vb >> 8));
    text(e, 72, 0xFF, monitor.serial);
    e[93] = 0x10; // unused descriptor
    text(e, 108, 0xFC, monitor.product);
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += e[i];
    // The outer modulo turns 256 into 0 when the sum is already a multiple of 256.
    e[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
    return e;
}

} // namespace twqz::sim
