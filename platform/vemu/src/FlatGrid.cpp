/*
 * Copies a measured grid's sizes and node pointer into the form the inline sampling reads.
 */
#include "FlatGrid.h"

namespace vemu {

FlatGrid::FlatGrid(const MeasuredGrid& measured)
    : measured_(measured), nodes_(measured.nodes()), shaped_(measured.shapedByTone())
{
    const PatchGrid& g = measured.grid();
    for (int a = 0; a < 3; ++a) {
        size_[a] = g.size(a);
        last_[a] = size_[a] - 1;
        top_[a] = size_[a] - 2;
    }
    last_[3] = 0.0;
    top_[3] = 0;
    // Blue neighbours are adjacent, so one green step skips size_[2] nodes.
    stride_[1] = size_t(size_[2]);
    stride_[0] = stride_[1] * size_t(size_[1]);
}

} // namespace vemu
