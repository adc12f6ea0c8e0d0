#include "MediaEmulation/FlexTWMediaEmulationEstimate3DLUT.h"

#include <algorithm>
#include <vector>

#include "MediaEmulation/MediaEmulationJobs.h"
#include "MediaEmulation/MediaEmulationMeasurementProc.h"
#include "MediaEmulation/MediaEmulationWire.h"
#include "ovframe/OVFrame.h"

bool FlexTWMediaEmulationEstimate3DLUT::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args = MediaEmulationJobs::arguments(data, len);
    const int32_t n = args.readInt();
    const int32_t type = args.readInt();
    std::vector<XYZColour> measured;
    std::vector<XYZColour> estimate;
    // The grid size is checked before the measurements are read or anything is allocated for it:
    // a grid whose patch list cannot exist has no estimate to pair with it.
    if (!args.shortRead() && n >= MediaEmulationMeasurementProc::kMinGridPoints &&
        n <= MediaEmulationMeasurementProc::kMaxListGridPoints &&
        MediaEmulationWire::readXYZList(args, MediaEmulationMeasurementProc::kMaxListedPatches, measured))
        estimate = MediaEmulationMeasurementProc::estimate3DLUT(n, type, measured);
    // An estimate the reply cannot carry counts as failed.
    for (const XYZColour& e : estimate) {
        if (!MediaEmulationWire::carries(e.X) || !MediaEmulationWire::carries(e.Y) ||
            !MediaEmulationWire::carries(e.Z)) {
            estimate.clear();
            break;
        }
    }

    vora::FlexByteArray out;
    if (estimate.empty()) {
        out.writeInt(0);
    } else {
        const std::vector<colour> grid = MediaEmulationMeasurementProc::getColorPatchesFor3DLUT(n);
        const std::size_t pairs = std::min(grid.size(), estimate.size());
        out.writeInt(static_cast<int32_t>(estimate.size()));
        for (std::size_t i = 0; i < pairs; ++i) {
            MediaEmulationWire::writePatch(out, grid[i]);
            MediaEmulationWire::writeXYZ(out, estimate[i].X, estimate[i].Y, estimate[i].Z);
        }
    }
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWMediaEmulationEstimate3DLUT", out.data(),
                                      static_cast<unsigned>(out.size()));
    return false;
}
