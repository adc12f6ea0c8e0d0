// The serial line a converter drives towards its device: what a D2XX back end is told when a handle's settings change.
#pragma once

#include <cstdint>

namespace twqz::ftd2xx {

struct D2xxLine {
    std::uint32_t baudRate = 9600;
    int dataBits = 8;
    int stopBits = 1; // 1 or 2
    int parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    bool dtr = false, rts = false;
    int latencyMs = 16;
};

} // namespace twqz::ftd2xx
