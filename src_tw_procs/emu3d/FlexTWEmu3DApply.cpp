#include "emu3d/FlexTWEmu3DApply.h"

#include <climits>
#include <string>
#include <vector>

#include "ovframe/OVFrame.h"
#include "vemu/LibVemuEmulation.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// Bytes of one entry and of the three tables in the request.
constexpr unsigned long kEntryBytes = 3 * 2;
constexpr unsigned long kTableBytes = 3 * 256 * 8;

} // namespace

bool FlexTWEmu3DApply::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    // The number of 16-bit values, three per entry.
    const int32_t count = args.readInt();
    // The peer's count is taken only as far as the request holds entries and tables after them.
    const bool fits =
        count >= 0 && static_cast<unsigned long>(count / 3) * kEntryBytes + kTableBytes <= args.bytesAvailable();
    std::vector<EmulationEntry> entries;
    EmulationData record{};
    if (fits) {
        entries.resize(static_cast<std::size_t>(count / 3));
        for (EmulationEntry& e : entries) {
            e.R = static_cast<uint16_t>(args.readShort());
            e.G = static_cast<uint16_t>(args.readShort());
            e.B = static_cast<uint16_t>(args.readShort());
        }
        for (auto& table : record.tables)
            for (double& v : table)
                v = args.readDouble();
    }

    int32_t result = static_cast<int32_t>(vora::kErrorInvalidArgument);
    if (fits && !args.shortRead()) {
        const uint16_t n = LIBVEMU_GetNum3DLUTPoints(serial.c_str(), product.c_str());
        // The library reads N^3 entries for the monitor's N: a table of any other size is refused.
        if (n > 0 && static_cast<unsigned long>(count) == 3ul * n * n * n) {
            for (int i = 0; i < 3; ++i)
                record.matrix[i][i] = 1.0;
            record.gridPoints = n;
            record.entries = entries.data();
            result = LIBVEMU_ApplyEmulationData(serial.c_str(), product.c_str(), record);
            record.entries = nullptr;
        }
    }

    vora::FlexByteArray reply;
    reply.writeString(serial);
    reply.writeString(product);
    reply.writeInt(result);
    const std::string name = "ReturnFlexTWEmu3DApply" + serial + product;
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), reply.data(), static_cast<unsigned>(reply.size()));
    return false;
}
