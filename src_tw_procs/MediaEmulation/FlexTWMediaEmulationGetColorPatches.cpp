/*
 * Answers a request for patch colours with one or two lists in a single message. The first integer
 * picks the main list and decides which integers follow it; each list goes out as a count and then
 * its patches. A tone list is added when a grid or matrix request sets its last integer to 1.
 */
#include "MediaEmulation/FlexTWMediaEmulationGetColorPatches.h"

#include <vector>

#include "MediaEmulation/MediaEmulationJobs.h"
#include "MediaEmulation/MediaEmulationMeasurementProc.h"
#include "MediaEmulation/MediaEmulationWire.h"
#include "ovframe/OVFrame.h"

namespace {

enum ListKind { kGrid = 0, kMatrix = 1, kAhead = 2 };

void writeList(vora::FlexByteArray& out, const std::vector<colour>& list)
{
    out.writeInt(static_cast<int32_t>(list.size()));
    for (const colour& c : list)
        MediaEmulationWire::writePatch(out, c);
}

} // namespace

bool FlexTWMediaEmulationGetColorPatches::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args = MediaEmulationJobs::arguments(data, len);
    const int32_t kind = args.readInt();
    std::vector<colour> main;
    bool withTone = false;
    if (kind == kGrid) {
        const int32_t n = args.readInt();
        withTone = args.readInt() == 1;
        main = MediaEmulationMeasurementProc::getColorPatchesFor3DLUT(n);
    } else if (kind == kMatrix) {
        // Read all the same, because gammaType is the integer behind it.
        args.readInt(); // not used
        const int32_t gammaType = args.readInt();
        withTone = args.readInt() == 1;
        main = MediaEmulationMeasurementProc::getColorPatchesForMatrix(gammaType);
    } else if (kind == kAhead) {
        main = MediaEmulationMeasurementProc::getColorPatchesForAhead();
    }
    vora::FlexByteArray out;
    // A truncated request gets a count of 0 and no tone list, as the values read may be
    // incomplete.
    if (args.shortRead()) {
        main.clear();
        withTone = false;
    }
    writeList(out, main);
    if (withTone)
        writeList(out, MediaEmulationMeasurementProc::getColorPatchesForTone());
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWMediaEmulationGetColorPatches", out.data(),
                                      static_cast<unsigned>(out.size()));
    return false;
}
