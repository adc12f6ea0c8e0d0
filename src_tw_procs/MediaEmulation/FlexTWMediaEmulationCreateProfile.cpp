/*
 * Reads a request in full, classifies its tone data, writes a matrix-based or LUT-based ICC
 * profile and sends a reply. Reading comes first because everything else depends on it: a short or
 * malformed request skips both the tone checks and the writing. The target path is resolved before
 * the write, and an empty one stops it. A reply goes out in every case, so the caller learns of a
 * failure too.
 */
#include "MediaEmulation/FlexTWMediaEmulationCreateProfile.h"

#include <string>
#include <vector>

#include "MediaEmulation/DeviceFeatureArgs.h"
#include "MediaEmulation/DeviceProfileCopyright.h"
#include "MediaEmulation/DeviceProfilePath.h"
#include "MediaEmulation/MediaEmulationJobs.h"
#include "MediaEmulation/MediaEmulationMeasurementProc.h"
#include "MediaEmulation/MediaEmulationWire.h"
#include "MediaEmulation/VDevEmu.h"
#include "ovframe/OVFrame.h"
#include "vemu/LibVemu.h"
#include "vora/ErrorCode.h"

namespace {

// Any other kind is handled as LUT-based.
constexpr int32_t kMatrixProfile = 1;
// More measurements than the largest measured grid has.
constexpr std::size_t kMaxMeasured = 256u * 256u * 256u;
// No class: the request carried no tone data.
constexpr int32_t kNoClass = -1;

// The class both tone checks give: 0 when the check failed or a channel is unusable, 2 when
// every channel is of the first kind, else 1.
int32_t classOf(int32_t result, int red, int green, int blue)
{
    // Failure and unusable channels are tested first: channels 0, 3, 0 give 0, while 0, 1, 0 give
    // 1 and 0, 0, 0 give 2.
    if (result != LIBVEMU_OK || red == 3 || green == 3 || blue == 3)
        return 0;
    return red == 0 && green == 0 && blue == 0 ? 2 : 1;
}

// Holds the arguments in the order they are read and owns the tables its feature record points
// into, so it must live until the profile is written.
struct Request {
    std::string path;
    double version = 0.0;
    std::string description;
    int32_t lutGridB = 0;
    int32_t kind = 0;
    DeviceFeatureArgs feature;
    int32_t measuredGrid = 0;
    std::vector<XYZColour> measured;
    std::vector<XYZColour> tone;

    // Every argument, each count checked against the bytes left before anything is allocated.
    bool read(vora::FlexByteArray& args)
    {
        path = args.readString();
        version = args.readDouble();
        description = args.readString();
        lutGridB = args.readInt();
        kind = args.readInt();
        if (args.shortRead() || !feature.read(args))
            return false;
        measuredGrid = args.readInt();
        // The order of the two calls is the order of the lists in the request; the tone list is
        // not read when the measured one fails.
        return !args.shortRead() && MediaEmulationWire::readXYZList(args, kMaxMeasured, measured) &&
               MediaEmulationWire::readXYZList(args, kMaxMeasured, tone, true);
    }

    // A LUT-based profile is made from a whole measured grid.
    bool measuredGridWhole() const
    {
        // The range is checked before the cast and the cube, since a negative grid would become a
        // huge unsigned number.
        if (measuredGrid < MediaEmulationMeasurementProc::kMinGridPoints ||
            measuredGrid > MediaEmulationMeasurementProc::kMaxGridPoints)
            return false;
        const std::size_t n = static_cast<std::size_t>(measuredGrid);
        // One measurement for each grid point, so a grid of 17 needs 17 * 17 * 17 = 4913.
        return measured.size() == n * n * n;
    }

    bool write(const std::string& target) const
    {
        // Without tone data the profile functions get a null pointer and a count of 0.
        const XYZColour* toneData = tone.empty() ? nullptr : tone.data();
        const int toneCount = static_cast<int>(tone.size());
        // A matrix-based profile needs at least one measurement and uses the device features; the
        // LUT-based one below needs the whole grid and is not given the features.
        if (kind == kMatrixProfile)
            return !measured.empty() &&
                   VDEVEMU_CreateMatrixBasedIccProfile(target.c_str(), 0, version, description.c_str(),
                                                       kDeviceProfileCopyright, feature.feature(), measured.data(),
                                                       static_cast<int>(measured.size()), toneData, toneCount);
        return measuredGridWhole() &&
               VDEVEMU_CreateLUTBasedIccProfile(
                   target.c_str(), 0, version, description.c_str(), kDeviceProfileCopyright, measuredGrid, lutGridB,
                   measuredGrid, measured.data(), static_cast<int>(measured.size()), toneData, toneCount);
    }
};

} // namespace

bool FlexTWMediaEmulationCreateProfile::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args = MediaEmulationJobs::arguments(data, len);
    Request request;
    const bool whole = request.read(args);
    int32_t toneClass = kNoClass, highlightClass = kNoClass;
    if (whole && !request.tone.empty()) {
        const int toneCount = static_cast<int>(request.tone.size());
        int r = 0, g = 0, b = 0;
        int32_t result = LIBVEMU_DevEmu_CheckToneCurveType(request.tone.data(), toneCount, &r, &g, &b);
        // Taken before the highlight check, which reuses r, g and b for its own results.
        toneClass = classOf(result, r, g, b);
        int rFull = 0, gFull = 0, bFull = 0;
        result = LIBVEMU_DevEmu_CheckHighlightType(request.tone.data(), toneCount, &r, &rFull, &g, &gFull, &b, &bFull);
        highlightClass = classOf(result, r, g, b);
    }
    // Only into a profile folder, and through a temporary file and a rename.
    const std::string target = whole ? DeviceProfilePath::resolve(request.path) : std::string();
    // An empty target covers both an incomplete request and a refused path, and nothing is written
    // for either.
    const bool written = !target.empty() && request.write(target);

    vora::FlexByteArray out;
    // The reply holds the status, the path as requested rather than as resolved, and the two
    // classes, which stay at -1 when no tone data was checked. A bad class does not by itself
    // prevent the write.
    out.writeInt(static_cast<int32_t>(written ? vora::kErrorSuccess : vora::kErrorGeneral));
    out.writeString(request.path);
    out.writeInt(toneClass);
    out.writeInt(highlightClass);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWMediaEmulationCreateProfile", out.data(),
                                      static_cast<unsigned>(out.size()));
    // False keeps the command from going on to the framework, whether or not the profile was
    // written.
    return false;
}
