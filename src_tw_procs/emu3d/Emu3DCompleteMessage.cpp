#include "emu3d/Emu3DCompleteMessage.h"

#include <cmath>

namespace {

constexpr unsigned kDecimals = 6;

// The fixed-point form saturates instead of failing: a table the library left out of range is still sent.
void writeTableValue(vora::FlexByteArray& out, double v)
{
    const double limit = 2147.483; // INT_MAX millionths, rounded down
    if (!std::isfinite(v))
        v = 0;
    out.writeDouble(std::fmax(-limit, std::fmin(limit, v)), kDecimals);
}

} // namespace

vora::FlexByteArray Emu3DCompleteMessage::build(int32_t result, const EmulationData& data,
                                                const std::vector<EmulationEntry>& entries)
{
    vora::FlexByteArray out;
    out.writeInt(result);
    out.writeInt(static_cast<int>(entries.size()));
    for (const EmulationEntry& e : entries) {
        out.writeShort(static_cast<short>(e.R));
        out.writeShort(static_cast<short>(e.G));
        out.writeShort(static_cast<short>(e.B));
    }
    for (const auto& table : data.tables)
        for (double v : table)
            writeTableValue(out, v);
    return out;
}
