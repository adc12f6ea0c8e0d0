/*
 * Decodes a monitor's serial, product and a list of 16-bit colour values, hands the whole table to
 * the emulation export and replies with serial, product and a code. A request that is short or
 * whose count does not fit applies nothing, but is still answered with the general error.
 */
#include "profemu/FlexTWProfEmu3DApply.h"

#include <climits>
#include <string>
#include <vector>

#include "RequestArgs.h"
#include "ovframe/OVFrame.h"
#include "profemu/ProfEmuComputation.h"
#include "profemu/ProfEmuExports.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// Bytes of one entry on the wire: three 16-bit values.
constexpr std::size_t kEntryBytes = 3 * 2;
// The largest table is a full cube at the largest grid the computation accepts.
constexpr std::size_t kMaxEntries =
    std::size_t(ProfEmuComputation::kMaxGrid) * ProfEmuComputation::kMaxGrid * ProfEmuComputation::kMaxGrid;

} // namespace

bool FlexTWProfEmu3DApply::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    // The number of 16-bit values, three per entry; values after the last whole entry are not read.
    const int32_t values = args.readInt();
    // Seven values give two entries and leave one unread; a negative number gives none.
    const int32_t count = values < 3 ? 0 : values / 3;
    // Checked before the resize, so the count from the request cannot size the memory unchecked.
    bool ok = !args.shortRead() && countFits(args, count, kEntryBytes, kMaxEntries);
    std::vector<DXC_3DLUT_VALUE_DIRECT> entries;
    if (ok) {
        entries.resize(static_cast<std::size_t>(count));
        for (DXC_3DLUT_VALUE_DIRECT& e : entries) {
            // The wire value is signed; the cast restores the range 0 to 65535, so -1 becomes
            // 65535.
            e.R = static_cast<uint16_t>(args.readShort());
            e.G = static_cast<uint16_t>(args.readShort());
            e.B = static_cast<uint16_t>(args.readShort());
        }
        ok = !args.shortRead() && ProfEmu_ApplyEmulationData(serial.c_str(), product.c_str(), entries.data(),
                                                             static_cast<unsigned>(entries.size()));
    }

    vora::FlexByteArray reply;
    reply.writeString(serial);
    reply.writeString(product);
    reply.writeInt(ok ? 0 : static_cast<int32_t>(vora::kErrorGeneral));
    const std::string name = "ReturnFlexTWProfEmu3DApply" + serial + product;
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), reply.data(), static_cast<unsigned>(reply.size()));
    return false;
}
