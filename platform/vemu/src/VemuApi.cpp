// The exported calls of the emulation library; each turns its failure into a shared result code.
#include "vemu/LibVemu.h"

#include <algorithm>
#include <new>
#include <vector>

#include "AheadClassifier.h"
#include "DeviceEstimate.h"
#include "DeviceLists.h"
#include "LutTagWriter.h"
#include "MatrixModel.h"
#include "MatrixTagWriter.h"
#include "MeasuredGrid.h"
#include "PatchGrid.h"
#include "ToneRamps.h"
#include "VemuException.h"
#include "profilekit/ProfileAccess.h"

using namespace vemu;

namespace {

// Both ends of an axis are needed: the search's rampStart, for one, divides by the size less one.
constexpr int kMinGrid = 2;
// At this limit a grid has 256 x 256 x 256 = 16,777,216 nodes, which still fits the int counts of
// the exported calls.
constexpr int kMaxMeasuredGrid = 256;
constexpr int kMaxTagGrid = 65; // the A2B/B2A grids the engine writes in a reasonable size

// Runs the body of an exported call, since exceptions must not cross the C interface. A
// VemuException keeps its own code and stands first so that the general handlers cannot flatten it
// to LIBVEMU_ERR_FAILED.
template <typename Fn>
int32_t guarded(Fn&& fn)
{
    try {
        fn();
        return LIBVEMU_OK;
    } catch (const VemuException& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        return LIBVEMU_ERR_FAILED;
    } catch (const std::exception&) {
        return LIBVEMU_ERR_FAILED;
    }
}

// Reads three sizes although it returns one: 17, 17, 17 gives 17, while 17, 17, 33 is a bad
// argument. PatchGrid has refused null and out-of-range sizes by then.
int cubeSize(const int* grid, int maxSize)
{
    const PatchGrid g(grid, kMinGrid, maxSize);
    if (!g.isCube())
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "LUT grids have one size for all axes");
    return g.size(0);
}

void requireOut(const void* out)
{
    if (!out)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no output");
}

// The patches of a list into the caller's buffer of count entries.
void copyList(const std::vector<RGBColour>& list, RGBColour* patches, int count)
{
    // The sign has to be tested before the cast below: -1 as size_t is the largest value there is
    // and would pass as ample room.
    if (!patches || count < 0)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no patch buffer");
    // A larger buffer is accepted, and the entries past the list keep their old contents.
    if (size_t(count) < list.size())
        throw VemuException(LIBVEMU_ERR_TOO_SMALL, "patch buffer too small");
    std::copy(list.begin(), list.end(), patches);
}

PatchGrid gridList(const int* grid) { return PatchGrid(grid, kMinGrid, kMaxMeasuredGrid); }

// Has to run before the type selects a branch: the patch count and patch list calls treat whatever
// is not a matrix type as a grid, so an unknown value would be answered with a grid list.
void requireKnownType(LIBVEMU_PATCHLISTTYPE type)
{
    if (type != LIBVEMU_PATCHLIST_GRID && !DeviceLists::isMatrixType(type))
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "unsupported patch-list type");
}

// The body of both LUT calls. The sizes are checked and the measured grid is built and shaped
// before the profile is looked up, so an argument refused on the way leaves the profile unchanged.
// gridA and gridB size the tags to be written; measuredGrid describes the measurements.
void appendLutTags(int32_t profile, const int gridA[3], const int gridB[3], const void* reserved,
                   const int measuredGrid[3], const XYZColour* measured, int count, const XYZColour* tone,
                   int toneCount)
{
    if (reserved)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "reserved argument must be null");
    const int a = cubeSize(gridA, kMaxTagGrid);
    const int b = cubeSize(gridB, kMaxTagGrid);
    MeasuredGrid grid(PatchGrid(measuredGrid, kMinGrid, kMaxMeasuredGrid), measured, count);
    if (tone) {
        const ToneRamps ramps(tone, toneCount);
        // Shaping comes before the writer reads the grid. A channel whose ramp does not rise makes
        // curve throw, which ends the call before any tag is appended. The grey ramp is not used.
        grid.shapeBy({ramps.curve(ToneRamps::Red), ramps.curve(ToneRamps::Green), ramps.curve(ToneRamps::Blue)});
    }
    const IccProfError e =
        profilekit::ProfileAccess::withProfile(profile, [&](cmsHPROFILE h) { LutTagWriter::append(h, grid, a, b); });
    // Whatever code the profile access returns, the caller sees a bad argument.
    if (e != IccProfErrNone)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no open profile with that handle");
}

// Both classifications map each channel's ramp through one member of ToneRamps.
template <typename Fn>
int32_t classify(const XYZColour* tone, int count, int* const out[3], Fn&& fn)
{
    // The three output pointers are required and are checked before the ramps are built.
    return guarded([&] {
        for (int c = 0; c < 3; ++c)
            requireOut(out[c]);
        const ToneRamps ramps(tone, count);
        int result[3];
        // The cast relies on Red, Green and Blue being 0, 1 and 2, the order of the out pointers.
        for (int c = 0; c < 3; ++c)
            result[c] = fn(ramps, ToneRamps::Ramp(c), c);
        // Stored only once all three channels are classified, so a failure leaves the caller's
        // classes as they were.
        for (int c = 0; c < 3; ++c)
            *out[c] = result[c];
    });
}

} // namespace

extern "C" {

// For a matrix type the grid is not read and may be null; the count then comes from the fixed
// list.
int32_t LIBVEMU_DevEmu_GetNumPatch(const int* grid, LIBVEMU_PATCHLISTTYPE type, int* count)
{
    return guarded([&] {
        requireOut(count);
        requireKnownType(type);
        *count =
            static_cast<int>(DeviceLists::isMatrixType(type) ? DeviceLists::matrixCount(type) : gridList(grid).count());
    });
}

int32_t LIBVEMU_DevEmu_GetPatchList(const int* grid, LIBVEMU_PATCHLISTTYPE type, RGBColour* patches, int count)
{
    return guarded([&] {
        requireKnownType(type);
        if (DeviceLists::isMatrixType(type))
            return copyList(DeviceLists::matrix(type), patches, count);
        const PatchGrid g = gridList(grid);
        if (!patches || count < 0)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no patch buffer");
        // Tested before the first write, so a buffer that is too small is left untouched.
        if (size_t(count) < g.count())
            throw VemuException(LIBVEMU_ERR_TOO_SMALL, "patch buffer too small");
        // Each axis's levels once: the list of a 33-point grid holds each of them over a thousand times.
        std::vector<double> levels[3];
        // For 33 points per axis this is 99 calls of level instead of 3 x 35,937 = 107,811.
        for (int a = 0; a < 3; ++a)
            for (int i = 0; i < g.size(a); ++i)
                levels[a].push_back(g.level(a, i));
        // Blue runs fastest: on a 33-point grid, step (1, 0, 2) lands at 1 x 33 x 33 + 2 = 1091.
        for (int r = 0; r < g.size(0); ++r)
            for (int gr = 0; gr < g.size(1); ++gr)
                for (int b = 0; b < g.size(2); ++b)
                    patches[g.index(r, gr, b)] =
                        RGBColour{levels[0][size_t(r)], levels[1][size_t(gr)], levels[2][size_t(b)]};
    });
}

int32_t LIBVEMU_DevEmu_GetNumAheadMeasurePatch(int* count)
{
    return guarded([&] {
        requireOut(count);
        *count = DeviceLists::AheadCount;
    });
}

int32_t LIBVEMU_DevEmu_GetAheadMeasurePatchList(RGBColour* patches, int count)
{
    return guarded([&] { copyList(DeviceLists::ahead(), patches, count); });
}

int32_t LIBVEMU_DevEmu_GetNumToneMeasurePatch(int* count)
{
    return guarded([&] {
        requireOut(count);
        *count = DeviceLists::kToneCount;
    });
}

int32_t LIBVEMU_DevEmu_GetToneMeasurePatchList(RGBColour* patches, int count)
{
    return guarded([&] { copyList(DeviceLists::tone(), patches, count); });
}

int32_t LIBVEMU_DevEmu_GetPatchListType(const XYZColour* measured, int aheadCount, LIBVEMU_PATCHLISTTYPE* type)
{
    return guarded([&] {
        // The type is assigned only when the classifier returns, so a failure leaves the caller's
        // value alone.
        requireOut(type);
        *type = AheadClassifier::type(measured, aheadCount);
    });
}

int32_t LIBVEMU_DevEmu_CheckToneCurveType(const XYZColour* tone, int count, int* red, int* green, int* blue)
{
    int* const out[3] = {red, green, blue};
    return classify(tone, count, out, [](const ToneRamps& r, ToneRamps::Ramp ramp, int) { return r.toneClass(ramp); });
}

int32_t LIBVEMU_DevEmu_CheckHighlightType(const XYZColour* tone, int count, int* red, int* redFullLevel, int* green,
                                          int* greenFullLevel, int* blue, int* blueFullLevel)
{
    int* const out[3] = {red, green, blue};
    // Unlike the classes, these pointers may be null. highlightClass fills them directly, channel
    // by channel, rather than after all three are known.
    int* const level[3] = {redFullLevel, greenFullLevel, blueFullLevel};
    return classify(tone, count, out,
                    [&](const ToneRamps& r, ToneRamps::Ramp ramp, int c) { return r.highlightClass(ramp, level[c]); });
}

int32_t LIBVEMU_DevEmu_Estimate3DLUT(const int grid[3], LIBVEMU_PATCHLISTTYPE type, const XYZColour* measured,
                                     int count, int* reserved, XYZColour* result, int* written)
{
    (void)reserved;
    return guarded([&] {
        requireOut(written);
        requireKnownType(type);
        // Matrix types need a cubic grid too, because estimate takes a single size for the three
        // axes.
        const int n = cubeSize(grid, kMaxMeasuredGrid);
        *written = static_cast<int>(DeviceEstimate::estimate(n, type, measured, count, result));
    });
}

int32_t LIBVEMU_DevEmu_AppendLUTBaseTag(int32_t profile, const int gridA[3], const int gridB[3], const void* reserved,
                                        const int measuredGrid[3], const XYZColour* measured, int count)
{
    // The null tone makes appendLutTags skip the shaping and use the measured grid as it stands.
    return guarded([&] { appendLutTags(profile, gridA, gridB, reserved, measuredGrid, measured, count, nullptr, 0); });
}

int32_t LIBVEMU_DevEmu_AppendLUTBaseTagUseToneData(int32_t profile, const int gridA[3], const int gridB[3],
                                                   const void* reserved, const int measuredGrid[3],
                                                   const XYZColour* measured, int count, const XYZColour* tone,
                                                   int toneCount)
{
    return guarded([&] {
        // Without this test a null tone would pass for a call without tone data, and unshaped tags
        // would be written with a result of OK.
        if (!tone)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no tone data");
        appendLutTags(profile, gridA, gridB, reserved, measuredGrid, measured, count, tone, toneCount);
    });
}

int32_t LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(int32_t profile, int matrixType, const int* grid,
                                                      const XYZColour* measured, int count, const XYZColour* tone,
                                                      int toneCount)
{
    // The model is built in full before append is entered, so measurements it refuses never reach
    // the profile. The grid is read only for the grid type; otherwise it may be null.
    return guarded([&] {
        if (matrixType == LIBVEMU_PATCHLIST_GRID) {
            const PatchGrid g = gridList(grid);
            MatrixTagWriter::append(profile, MatrixModel::fromGrid(g, measured, count, tone, toneCount));
            return;
        }
        MatrixTagWriter::append(profile, MatrixModel::fromList(matrixType, measured, count, tone, toneCount));
    });
}

} // extern "C"
