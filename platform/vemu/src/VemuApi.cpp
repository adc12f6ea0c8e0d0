// The exported calls of the emulation library; each turns its failure into a shared result code.
#include "vemu/LibVemu.h"

#include <new>

#include "LutTagWriter.h"
#include "MatrixTagWriter.h"
#include "MeasuredGrid.h"
#include "PatchGrid.h"
#include "VemuException.h"
#include "profilekit/ProfileAccess.h"

using namespace vemu;

namespace {

constexpr int kMinGrid = 2;
constexpr int kMaxMeasuredGrid = 256;
constexpr int kMaxTagGrid = 65; // the A2B/B2A grids the engine writes in a reasonable size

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

PatchGrid gridList(const int* grid, LIBVEMU_PATCHLISTTYPE type)
{
    // Only the grid list is provided here.
    if (type != LIBVEMU_PATCHLIST_GRID)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "unsupported patch-list type");
    return PatchGrid(grid, kMinGrid, kMaxMeasuredGrid);
}

int cubeSize(const int* grid, int maxSize)
{
    const PatchGrid g(grid, kMinGrid, maxSize);
    if (!g.isCube())
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "LUT grids have one size for all axes");
    return g.size(0);
}

} // namespace

extern "C" {

int32_t LIBVEMU_DevEmu_GetNumPatch(const int* grid, LIBVEMU_PATCHLISTTYPE type, int* count)
{
    return guarded([&] {
        if (!count)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no count output");
        *count = static_cast<int>(gridList(grid, type).count());
    });
}

int32_t LIBVEMU_DevEmu_GetPatchList(const int* grid, LIBVEMU_PATCHLISTTYPE type, RGBColour* patches, int count)
{
    return guarded([&] {
        const PatchGrid g = gridList(grid, type);
        if (!patches || count < 0)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no patch buffer");
        if (size_t(count) < g.count())
            throw VemuException(LIBVEMU_ERR_TOO_SMALL, "patch buffer too small");
        for (int r = 0; r < g.size(0); ++r)
            for (int gr = 0; gr < g.size(1); ++gr)
                for (int b = 0; b < g.size(2); ++b)
                    patches[g.index(r, gr, b)] = RGBColour{g.level(0, r), g.level(1, gr), g.level(2, b)};
    });
}

int32_t LIBVEMU_DevEmu_AppendLUTBaseTag(int32_t profile, const int gridA[3], const int gridB[3], const void* reserved,
                                        const int measuredGrid[3], const XYZColour* measured, int count)
{
    return guarded([&] {
        if (reserved)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "reserved argument must be null");
        const int a = cubeSize(gridA, kMaxTagGrid);
        const int b = cubeSize(gridB, kMaxTagGrid);
        const MeasuredGrid grid(PatchGrid(measuredGrid, kMinGrid, kMaxMeasuredGrid), measured, count);
        const IccProfError e = profilekit::ProfileAccess::withProfile(
            profile, [&](cmsHPROFILE h) { LutTagWriter::append(h, grid, a, b); });
        if (e != IccProfErrNone)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no open profile with that handle");
    });
}

int32_t LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(int32_t profile, int matrixType, const int* grid,
                                                      const XYZColour* measured, int count, const XYZColour* tone,
                                                      int toneCount)
{
    (void)tone;
    (void)toneCount;
    return guarded([&] {
        // The matrix patch lists (types 4 and 5) are not provided by this library.
        if (matrixType != LIBVEMU_PATCHLIST_GRID || !grid)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "unsupported matrix type");
        MatrixTagWriter::appendFromGrid(profile, PatchGrid(grid, kMinGrid, kMaxMeasuredGrid), measured, count);
    });
}

} // extern "C"
