/*
 * Fixes the three axis sizes at construction, after a null and range check, so the index
 * arithmetic and the level lookup can rely on them without checking again.
 */
#include "PatchGrid.h"

#include "DeviceLists.h"
#include "VemuException.h"
#include "vemu/LibVemu.h"

namespace vemu {

PatchGrid::PatchGrid(const int* sizes, int minSize, int maxSize)
{
    if (!sizes)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no grid");
    for (int a = 0; a < 3; ++a) {
        if (sizes[a] < minSize || sizes[a] > maxSize)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "grid size out of range");
        sizes_[static_cast<size_t>(a)] = sizes[a];
    }
}

double PatchGrid::level(int axis, int i) const { return DeviceLists::level(i, size(axis)); }

} // namespace vemu
