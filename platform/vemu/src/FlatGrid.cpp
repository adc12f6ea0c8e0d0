#include "FlatGrid.h"

namespace vemu {

FlatGrid::FlatGrid(const MeasuredGrid& measured) : measured_(measured), shaped_(measured.shapedByTone())
{
    const PatchGrid& g = measured.grid();
    for (int a = 0; a < 3; ++a) {
        size_[a] = g.size(a);
        last_[a] = size_[a] - 1;
    }
    stride_[1] = size_t(size_[2]);
    stride_[0] = stride_[1] * size_t(size_[1]);
    const Vec3* nodes = measured.nodes();
    flat_.resize(g.count());
    for (size_t i = 0; i < flat_.size(); ++i)
        flat_[i] = {{nodes[i][0], nodes[i][1], nodes[i][2], 0.0}};
}

} // namespace vemu
