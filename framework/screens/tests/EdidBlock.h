// A hand-made EDID base block for tests, changed one field at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EdidBlock {
    EdidBlock(); // valid header, no descriptors, all chromaticities 0

    // 13 bytes of descriptor text after a descriptor header with that tag at `at` (72, 90, 108).
    EdidBlock& descriptor(std::size_t at, std::uint8_t tag, const std::string& text13);
    EdidBlock& idSerial(std::uint32_t serial);
    EdidBlock& native(unsigned width, unsigned height);
    // Chromaticities as 10-bit values: red x, y, green x, y, blue x, y, white x, y.
    EdidBlock& chroma(const unsigned (&v)[8]);
    EdidBlock& brokenHeader();

    std::vector<std::uint8_t> bytes;
};
