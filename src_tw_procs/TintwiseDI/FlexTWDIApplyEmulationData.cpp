/*
 * Turns the request into an emulation for one slot and applies it. The slot index, a value count,
 * 16-bit R, G, B triples and the tone tables are read first; only then does run() compare the
 * count with the monitor's own 3D LUT size and call the library.
 */
#include "TintwiseDI/FlexTWDIApplyEmulationData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TintwiseDI/DIRequest.h"
#include "vemu/LibVemuEmulation.h"
#include "vora/ErrorCode.h"

namespace {

constexpr std::size_t kValueBytes = 2;

} // namespace

bool FlexTWDIApplyEmulationData::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIApplyEmulationData", data, len);
    vora::FlexByteArray& args = request.args();
    const int32_t index = args.readInt();
    int64_t count = args.readInt();
    // More values than the bytes left can hold are never allocated for; the tables then come up short.
    const int64_t present = static_cast<int64_t>(args.bytesAvailable() / kValueBytes);
    if (count > present)
        count = present;
    // A zero or negative count makes no entries. The division drops a remainder: 14740 values give
    // 4913 entries just as 14739 do, which is why the count itself is later compared with 3 * 4913
    // = 14739, the size for 17 points.
    std::vector<EmulationEntry> entries(count > 0 ? static_cast<std::size_t>(count / 3) : 0);
    for (EmulationEntry& e : entries) {
        e.R = static_cast<uint16_t>(args.readShort());
        e.G = static_cast<uint16_t>(args.readShort());
        e.B = static_cast<uint16_t>(args.readShort());
    }
    EmulationData emulation{};
    // The request brings no matrix, so the identity goes in its place.
    for (int i = 0; i < 3; ++i)
        emulation.matrix[i][i] = 1.0;
    for (auto& table : emulation.tables)
        for (double& value : table)
            value = args.readDouble();
    const int32_t code = request.run([&] {
        const uint16_t points = LIBVEMU_GetNum3DLUTPoints(request.s(), request.p());
        // 64-bit, because the cube of a 16-bit count can pass 32 bits.
        const int64_t nodes = static_cast<int64_t>(points) * points * points;
        // The library reads a whole grid of nodes: a table of any other size is refused untouched.
        if (points == 0 || count != 3 * nodes || static_cast<int64_t>(entries.size()) != nodes)
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
        emulation.gridPoints = points;
        // A borrowed pointer: `entries` must outlive the library call.
        emulation.entries = entries.data();
        return LIBVEMU_ApplyEmulationDataToEmuLUT(request.s(), request.p(), index, emulation);
    });
    request.reply().writeInt(code);
    request.send(mediator);
    return false;
}
