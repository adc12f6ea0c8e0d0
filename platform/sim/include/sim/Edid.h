// The 128-byte EDID a simulated monitor reports for its display.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/WorldConfig.h"

namespace twqz::sim {

class Edid {
public:
    // Serial text at byte 77 (descriptor at 72) and as a number at 12..15, product name at 113,
    // native size in the first detailed timing (54), the model's primaries at 25..34.
    static std::vector<std::uint8_t> build(const MonitorEntry& monitor, const MonitorModel& model);
};

} // namespace twqz::sim
