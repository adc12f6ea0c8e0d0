#include "lut3d/LatticeIndex.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GridBuilders.h"
#include "lut3d/ColourTransforms.h"
#include "lut3d/IndexedGrid.h"

namespace {

using lut3d::C3D;
using lut3d::CIEColour;
using lut3d::NearestCell;
using lut3d_test::colour;
using lut3d_test::evenLevels;
using lut3d_test::Levels;
using lut3d_test::sameBits;

// The plain look-up: every cell scanned, then the 27 around the nearest.
bool plainF1(CIEColour& out, const CIEColour& in, const C3D& grid)
{
    return lut3d::f1Around(out, in, grid, NearestCell::find(grid, NearestCell::Step{1, 1, 1}, in));
}

// Apply3DLUT (through the lattice) and the indexed snapshot against the plain look-up: the same answer and bits,
// outputs untouched on failure.
void expectSameAsPlain(C3D& grid, const lut3d::IndexedGrid& indexed, const CIEColour& in, const std::string& what)
{
    CIEColour plain = colour(-1, -2, -3);
    const bool found = plainF1(plain, in, grid);
    double r = -1, g = -2, b = -3;
    const bool viaApply = lut3d::Apply3DLUT(in.R, in.G, in.B, grid, r, g, b) == 0;
    CIEColour snapshot = colour(-1, -2, -3);
    const bool viaSnapshot = indexed.f1(snapshot, in);
    ASSERT_EQ(viaApply, found) << what << " at " << in.R << ", " << in.G << ", " << in.B;
    ASSERT_EQ(viaSnapshot, found) << what << " at " << in.R << ", " << in.G << ", " << in.B;
    ASSERT_TRUE(sameBits(r, plain.R) && sameBits(g, plain.G) && sameBits(b, plain.B))
        << what << " at " << in.R << ", " << in.G << ", " << in.B << ": " << r << " against " << plain.R;
    ASSERT_TRUE(sameBits(snapshot.R, plain.R) && sameBits(snapshot.G, plain.G) && sameBits(snapshot.B, plain.B))
        << what << " at " << in.R << ", " << in.G << ", " << in.B;
}

// Values along one axis where look-ups are delicate: the levels, a hair either side, midpoints, thirds (where
// the tetrahedra meet), and beyond both ends.
std::vector<double> edgeValues(const Levels& levels)
{
    std::vector<double> v;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double l = levels[i];
        v.insert(v.end(), {l, std::nextafter(l, -HUGE_VAL), std::nextafter(l, HUGE_VAL)});
        if (i + 1 < levels.size()) {
            const double h = levels[i + 1] - l;
            v.insert(v.end(), {l + h / 2, l + h / 3, l + 2 * h / 3, l + h * 1e-12, levels[i + 1] - h * 1e-12});
        }
    }
    const double span = levels.back() - levels.front();
    v.insert(v.end(),
             {levels.front() - span, levels.back() + span, levels.front() - 1e-9 * span, levels.back() + 1e-9 * span});
    return v;
}

TEST(LatticeIndexTest, LatticeLookUpsGiveThePlainSearchsBitsOnEveryInput)
{
    std::mt19937 rng(94);
    struct Kind {
        std::string what;
        Levels r, g, b;
        int samples; // of each sort; the plain search scans every cell, so large grids get fewer
    };
    const std::vector<Kind> kinds = {
        {"even 17", evenLevels(17, 65535), evenLevels(17, 65535), evenLevels(17, 65535), 1500},
        {"even 33", evenLevels(33, 65535), evenLevels(33, 65535), evenLevels(33, 65535), 200},
        {"sizes 2 x 3 x 5", evenLevels(2, 1000), evenLevels(3, 1000), evenLevels(5, 1000), 20000},
        {"uneven levels", {0, 10, 11, 500, 2000, 2001}, {0, 3000}, {5, 6, 7, 8, 4000}, 20000},
        {"monitor levels",
         {0, 16 * 257., 32 * 257., 64 * 257., 128 * 257., 255 * 257.},
         evenLevels(6, 65535),
         {0, 100 * 257., 255 * 257.},
         20000},
        {"negative and small", {-3.5, -1.25, 0, 0.75}, {-1, 0, 1}, {1e-3, 2e-3, 4e-3}, 20000},
    };
    for (const Kind& kind : kinds) {
        C3D grid = lut3d_test::lattice(kind.r, kind.g, kind.b, lut3d_test::identityOut);
        lut3d_test::randomiseOut(grid, rng);
        ASSERT_NE(grid.lattice(), nullptr) << kind.what;
        const lut3d::IndexedGrid indexed(grid);
        const Levels* axes[3] = {&kind.r, &kind.g, &kind.b};
        // Dense: uniform over the levels' range and a little beyond.
        std::uniform_real_distribution<double> any[3] = {
            std::uniform_real_distribution<double>(kind.r.front() - 0.05 * (kind.r.back() - kind.r.front()),
                                                   kind.r.back() + 0.05 * (kind.r.back() - kind.r.front())),
            std::uniform_real_distribution<double>(kind.g.front() - 0.05 * (kind.g.back() - kind.g.front()),
                                                   kind.g.back() + 0.05 * (kind.g.back() - kind.g.front())),
            std::uniform_real_distribution<double>(kind.b.front() - 0.05 * (kind.b.back() - kind.b.front()),
                                                   kind.b.back() + 0.05 * (kind.b.back() - kind.b.front()))};
        for (int n = 0; n < kind.samples; ++n) {
            expectSameAsPlain(grid, indexed, colour(any[0](rng), any[1](rng), any[2](rng)), kind.what);
        }
        // Edges: delicate values on every axis, and on all axes but one drawn at random.
        std::vector<double> edges[3];
        for (int axis = 0; axis < 3; ++axis) {
            edges[axis] = edgeValues(*axes[axis]);
        }
        std::uniform_int_distribution<std::size_t> pick(0, 1u << 30);
        for (int n = 0; n < 2 * kind.samples; ++n) {
            double q[3];
            for (int axis = 0; axis < 3; ++axis) {
                q[axis] = n % 4 == axis ? any[axis](rng) : edges[axis][pick(rng) % edges[axis].size()];
            }
            expectSameAsPlain(grid, indexed, colour(q[0], q[1], q[2]), kind.what);
        }
        // On the planes between a cell's tetrahedra: fractions summing to one, or one the sum of the other two.
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int n = 0; n < kind.samples; ++n) {
            double u[3] = {unit(rng), unit(rng), 0};
            u[2] = n % 2 ? 1.0 - u[0] - u[1] : u[0] + u[1] - 1.0;
            if (u[2] < 0 || u[2] > 1) {
                u[2] = std::fabs(u[0] - u[1]);
            }
            double q[3];
            for (int axis = 0; axis < 3; ++axis) {
                const Levels& l = *axes[axis];
                const std::size_t c = pick(rng) % (l.size() - 1);
                q[axis] = l[c] + u[axis] * (l[c + 1] - l[c]);
            }
            expectSameAsPlain(grid, indexed, colour(q[0], q[1], q[2]), kind.what);
        }
        // Values no margin covers, and NaN.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double mid = kind.r[kind.r.size() / 2];
        for (const CIEColour& in : {colour(nan, mid, mid), colour(mid, nan, nan), colour(HUGE_VAL, mid, mid),
                                    colour(-HUGE_VAL, -HUGE_VAL, mid), colour(1e300, mid, mid),
                                    colour(mid, -1e200, mid), colour(mid, 1e20, 1e20)}) {
            expectSameAsPlain(grid, indexed, in, kind.what);
        }
    }
}

TEST(LatticeIndexTest, TheLatticeIsFoundAfterTheGridLastChangedAndOnlyOnLevels)
{
    C3D grid;
    grid.setgird(evenLevels(9, 65535));
    const lut3d::LatticeIndex* found = grid.lattice();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(grid.lattice(), found) << "found once, then kept";
    C3D copy(grid);
    EXPECT_EQ(copy.lattice(), found) << "a copy keeps what was found";
    C3D taken(std::move(copy));
    EXPECT_EQ(taken.lattice(), found) << "so does a grid moved from it";
    copy = taken;

    // A new "out" value is looked up at once, inside the cells around its node.
    const double at = 65535.0 / 8 * 3 + 100.0;
    double before[3], after[3];
    ASSERT_EQ(lut3d::Apply3DLUT(at, at, at, grid, before[0], before[1], before[2]), 0u);
    grid.Rout(3, 3, 3) = 1.0;
    ASSERT_EQ(lut3d::Apply3DLUT(at, at, at, grid, after[0], after[1], after[2]), 0u);
    EXPECT_LT(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    expectSameAsPlain(grid, lut3d::IndexedGrid(grid), colour(at, at, at), "a new out value");
    grid.Rout(3, 3, 3) = 65535.0 / 8 * 3;

    // A node moved off its levels: no lattice, and look-ups still answer as the plain search does.
    grid.Gin(4, 4, 4) += 100.0;
    EXPECT_EQ(grid.lattice(), nullptr);
    const lut3d::IndexedGrid moved(grid);
    for (double v : {30000.0, 32767.5, 33000.0}) {
        expectSameAsPlain(grid, moved, colour(v, v, v), "moved node");
    }
    grid.Gin(4, 4, 4) -= 100.0;
    EXPECT_NE(grid.lattice(), nullptr);
    EXPECT_NE(copy.lattice(), nullptr) << "the copy is its own grid";

    struct Case {
        std::string what;
        Levels levels;
    };
    for (const Case& c : std::vector<Case>{{"descending", {3, 2, 1}},
                                           {"a repeated level", {0, 1, 1, 2}},
                                           {"one level", {5}},
                                           {"a NaN level", {0, std::numeric_limits<double>::quiet_NaN(), 2}},
                                           {"an infinite level", {0, 1, HUGE_VAL}},
                                           {"steps too fine for the margins", {0, 1, 1e12}}}) {
        C3D g;
        g.setgird(c.levels);
        EXPECT_EQ(g.lattice(), nullptr) << c.what;
        const lut3d::IndexedGrid indexed(g);
        for (double v : {0.5, 1.0, 1.5, 2.5}) {
            expectSameAsPlain(g, indexed, colour(v, v, v), c.what);
        }
    }
    C3D empty;
    EXPECT_EQ(empty.lattice(), nullptr);
    grid.resize(3, 3, 3);
    EXPECT_EQ(grid.lattice(), nullptr) << "all nodes at 0 after a resize";
}

} // namespace
