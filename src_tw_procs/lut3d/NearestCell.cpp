/*
 * Exhaustive search: find reads the grid's sizes, walks the corner nodes with blue innermost and
 * keeps the cheapest cell, pricing each candidate through cost.
 */
#include "lut3d/NearestCell.h"

#include <cmath>

namespace lut3d {

double NearestCell::cost(const C3D& grid, const Step& step, const Cell& cell, const CIEColour& in)
{
    double sum = 0.0;
    // Multiplying the step by 0 or 1 makes the three loops visit the eight corners, so the sum has
    // 24 distances.
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y) {
            for (int z = 0; z < 2; ++z) {
                const double* n = grid.node(cell.a + x * step.r, cell.b + y * step.g, cell.c + z * step.b);
                sum += std::fabs(in.R - n[0]) + std::fabs(in.G - n[1]) + std::fabs(in.B - n[2]);
            }
        }
    }
    return sum;
}

NearestCell::Cell NearestCell::find(const C3D& grid, const Step& step, const CIEColour& in)
{
    int nR, nG, nB;
    grid.getsize(nR, nG, nB);
    Cell best{0, 0, 0};
    bool first = true;
    double bestCost = 0.0;
    // The far corner must also be a node: 5 red levels with a step of 2 let a run from 0 to 2. A
    // single level runs no loop and leaves (0, 0, 0).
    for (int a = 0; a <= nR - 2 && a + step.r <= nR - 1; ++a) {
        for (int b = 0; b <= nG - 2 && b + step.g <= nG - 1; ++b) {
            for (int c = 0; c <= nB - 2 && c + step.b <= nB - 1; ++c) {
                const double v = cost(grid, step, Cell{a, b, c}, in);
                // A NaN cost never wins: any number replaces a NaN best.
                if (first || v < bestCost || (std::isnan(bestCost) && !std::isnan(v))) {
                    best = Cell{a, b, c};
                    bestCost = v;
                    first = false;
                }
            }
        }
    }
    return best;
}

} // namespace lut3d
