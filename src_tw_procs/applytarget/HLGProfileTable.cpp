/*
 * Turns a system-gamma value into a table of XYZ colours and writes it into an open display
 * profile. The emulation library lists the RGB points of a 33-step grid, the HLG helper computes
 * one colour for each point, and the library stores the results as LUT and matrix tags.
 */
#include "applytarget/HLGProfileTable.h"

#include <vector>

#include "profile/IccProfHelpers.h"
#include "profilekit/ProfileKit.h"
#include "twcommon/IccProfHLG3DLUT.h"
#include "vemu/LibVemu.h"

double HLGProfileTable::systemGamma(uint32_t value)
{
    // Values above 5 once meant "gamma 0", which turns every grey into the white: refused instead.
    if (value < 1 || value > 5)
        throw IccProfErrBadArgument;
    static const double gammas[] = {1.1, 1.2, 1.3, 1.4, 1.5};
    return gammas[value - 1];
}

void HLGProfileTable::append(int32_t handle, const PrimaryColours& primaries, uint32_t value, bool reflectBlack,
                             const IccProfTRC* curves)
{
    const double gamma = systemGamma(value);
    const int grid[3] = {kGridPoints, kGridPoints, kGridPoints};
    int count = 0;
    // Both arrays below are sized from this count, so it must equal 33 x 33 x 33 = 35937.
    if (LIBVEMU_DevEmu_GetNumPatch(grid, LIBVEMU_PATCHLIST_GRID, &count) != 0 || count != kPatchCount)
        throw static_cast<IccProfError>(5);
    std::vector<RGBColour> patches(count);
    if (LIBVEMU_DevEmu_GetPatchList(grid, LIBVEMU_PATCHLIST_GRID, patches.data(), count) != 0)
        throw static_cast<IccProfError>(5);
    std::vector<XYZColour> out(count);
    tw::profile::GetIccProf3DLUTFromHLGSystemGamma(primaries, gamma, patches.data(), count, reflectBlack ? 1 : 0,
                                                   out.data());

    LIBVEMU_DevEmu_AppendLUTBaseTag(handle, grid, grid, nullptr, grid, out.data(), count);
    LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(handle, 0, grid, out.data(), count, nullptr, 0);
    // The matrix call above leaves table curves in the profile, so the caller's curves must go in
    // last.
    if (curves)
        IccProf_SetTRC_RGB(handle, curves[0], curves[1], curves[2]);
}
