// An RGB patch grid: sizes per axis, patch order (red slowest) and the level of each grid step.
#pragma once

#include <array>
#include <cstddef>

namespace vemu {

class PatchGrid {
public:
    // Throws VemuException (bad argument) unless every size lies in minSize..maxSize.
    PatchGrid(const int* sizes, int minSize, int maxSize);

    int size(int axis) const { return sizes_[static_cast<size_t>(axis)]; }
    bool isCube() const { return sizes_[0] == sizes_[1] && sizes_[1] == sizes_[2]; }
    size_t count() const { return size_t(sizes_[0]) * size_t(sizes_[1]) * size_t(sizes_[2]); }
    size_t index(int r, int g, int b) const
    {
        return (size_t(r) * size_t(sizes_[1]) + size_t(g)) * size_t(sizes_[2]) + size_t(b);
    }
    // Level of step i on an axis, on the 0..255 scale.
    double level(int axis, int i) const;

private:
    std::array<int, 3> sizes_;
};

} // namespace vemu
