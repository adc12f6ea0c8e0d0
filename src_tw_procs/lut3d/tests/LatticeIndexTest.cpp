#include "lut3d/LatticeIndex.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GridBuilders.h"
#include "lut3d/CellBuckets.h"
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
        {"sizes 2 x 3 x 65", evenLevels(2, 65535), evenLevels(3, 65535), evenLevels(65, 65535), 5000},
        {"even steps across 0", {-1500, -500, 500, 1500, 2500}, {-3, -1, 1}, {-0.5, 0.25, 1, 1.75}, 20000},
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

// A grid on the levels with random "out" whose "in" values are moved at random by up to spread times the local
// step (interior nodes only, or every node), so that they form no lattice.
C3D perturbedGrid(const Levels& r, const Levels& g, const Levels& b, double spread, bool boundaryToo, std::mt19937& rng)
{
    C3D grid = lut3d_test::lattice(r, g, b, lut3d_test::identityOut);
    lut3d_test::randomiseOut(grid, rng);
    const Levels* axes[3] = {&r, &g, &b};
    std::uniform_real_distribution<double> shift(-spread, spread);
    for (int i = 0; i < static_cast<int>(r.size()); ++i) {
        for (int j = 0; j < static_cast<int>(g.size()); ++j) {
            for (int k = 0; k < static_cast<int>(b.size()); ++k) {
                const int at[3] = {i, j, k};
                bool interior = true;
                for (int axis = 0; axis < 3; ++axis) {
                    interior = interior && at[axis] > 0 && at[axis] + 1 < static_cast<int>(axes[axis]->size());
                }
                if (!interior && !boundaryToo) {
                    continue;
                }
                double* in[3] = {&grid.Rin(i, j, k), &grid.Gin(i, j, k), &grid.Bin(i, j, k)};
                for (int axis = 0; axis < 3; ++axis) {
                    const Levels& l = *axes[axis];
                    const std::size_t n = static_cast<std::size_t>(at[axis]);
                    const double step = n + 1 < l.size() ? l[n + 1] - l[n] : l[n] - l[n - 1];
                    *in[axis] += shift(rng) * step;
                }
            }
        }
    }
    return grid;
}

TEST(LatticeIndexTest, PerturbedGridLookUpsGiveThePlainSearchsBitsOnEveryInput)
{
    std::mt19937 rng(2027);
    struct Kind {
        std::string what;
        C3D grid;
        int samples;  // of each sort; the plain search scans every cell, so large grids get fewer
        bool bounded; // the buckets answer every input inside the values' box (a grid past their limits has none)
    };
    std::vector<Kind> kinds;
    kinds.push_back(
        {"17 moved by a third",
         perturbedGrid(evenLevels(17, 65535), evenLevels(17, 65535), evenLevels(17, 65535), 1.0 / 3, false, rng), 400,
         true});
    kinds.push_back(
        {"33 moved by a third",
         perturbedGrid(evenLevels(33, 65535), evenLevels(33, 65535), evenLevels(33, 65535), 1.0 / 3, false, rng), 60,
         true});
    kinds.push_back(
        {"65 moved by a tenth",
         perturbedGrid(evenLevels(65, 65535), evenLevels(65, 65535), evenLevels(65, 65535), 0.1, false, rng), 12,
         true});
    kinds.push_back({"every node moved, sizes 2 x 3 x 5",
                     perturbedGrid(evenLevels(2, 1000), evenLevels(3, 1000), evenLevels(5, 1000), 0.2, true, rng), 3000,
                     true});
    kinds.push_back({"uneven levels moved",
                     perturbedGrid({0, 10, 11, 500, 2000, 2001}, {0, 3000}, {5, 6, 7, 8, 4000}, 0.3, true, rng), 3000,
                     true});
    kinds.push_back({"negative and small, moved",
                     perturbedGrid({-3.5, -1.25, 0, 0.75}, {-1, 0, 1}, {1e-3, 2e-3, 4e-3}, 0.25, true, rng), 3000,
                     true});
    kinds.push_back({"cells folded over each other",
                     perturbedGrid(evenLevels(6, 1), evenLevels(5, 1), evenLevels(7, 1), 3.0, true, rng), 1500, false});
    {
        // Red sheared by up to two cells where green is low: the cells there lie off the levels most of the grid
        // keeps to on that axis.
        C3D sheared = perturbedGrid(evenLevels(9, 8000), evenLevels(9, 8000), evenLevels(9, 8000), 0.1, false, rng);
        for (int i = 0; i < 9; ++i) {
            for (int j = 0; j < 3; ++j) {
                for (int k = 0; k < 9; ++k) {
                    sheared.Rin(i, j, k) += 1000.0 * 0.7 * (3 - j);
                }
            }
        }
        kinds.push_back({"sheared", sheared, 3000, true});
    }
    {
        // An integer lattice with one node off it: inputs on the quarter lattice tie in the corner sums.
        C3D ties = lut3d_test::lattice(evenLevels(5, 4), evenLevels(5, 4), evenLevels(5, 4), lut3d_test::identityOut);
        lut3d_test::randomiseOut(ties, rng);
        ties.Rin(2, 2, 2) = 2.25;
        kinds.push_back({"ties", ties, 3000, true});
    }
    for (Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        C3D& grid = kind.grid;
        ASSERT_EQ(grid.lattice(), nullptr);
        const lut3d::CellBuckets* buckets = grid.buckets();
        if (kind.bounded) {
            ASSERT_NE(buckets, nullptr);
        }
        const lut3d::IndexedGrid indexed(grid);
        int n[3];
        grid.getsize(n[0], n[1], n[2]);
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (int i = 0; i < n[0]; ++i) {
            for (int j = 0; j < n[1]; ++j) {
                for (int k = 0; k < n[2]; ++k) {
                    const double* v = grid.node(i, j, k);
                    for (int axis = 0; axis < 3; ++axis) {
                        lo[axis] = std::min(lo[axis], v[axis]);
                        hi[axis] = std::max(hi[axis], v[axis]);
                    }
                }
            }
        }
        // Dense: uniform over the values' box and a little beyond; inside it the buckets answer themselves.
        for (int s = 0; s < kind.samples; ++s) {
            double q[3];
            for (int axis = 0; axis < 3; ++axis) {
                const double span = hi[axis] - lo[axis];
                q[axis] = std::uniform_real_distribution<double>(lo[axis] - 0.05 * span, hi[axis] + 0.05 * span)(rng);
            }
            const CIEColour in = colour(q[0], q[1], q[2]);
            const bool inside =
                q[0] >= lo[0] && q[0] <= hi[0] && q[1] >= lo[1] && q[1] <= hi[1] && q[2] >= lo[2] && q[2] <= hi[2];
            if (buckets && kind.bounded && inside) {
                CIEColour out;
                ASSERT_NE(buckets->f1(out, in, grid), lut3d::CellBuckets::Answer::Unbounded);
            }
            expectSameAsPlain(grid, indexed, in, kind.what);
        }
        std::uniform_int_distribution<int> node[3] = {std::uniform_int_distribution<int>(0, n[0] - 1),
                                                      std::uniform_int_distribution<int>(0, n[1] - 1),
                                                      std::uniform_int_distribution<int>(0, n[2] - 1)};
        std::uniform_int_distribution<int> corner(0, 7), ulps(-1, 1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int s = 0; s < kind.samples; ++s) {
            // A node's own "in", each value moved by up to an ulp.
            const double* v = grid.node(node[0](rng), node[1](rng), node[2](rng));
            double q[3];
            for (int axis = 0; axis < 3; ++axis) {
                const int u = ulps(rng);
                q[axis] = u == 0 ? v[axis] : std::nextafter(v[axis], u * HUGE_VAL);
            }
            expectSameAsPlain(grid, indexed, colour(q[0], q[1], q[2]), kind.what);
            // On a face or an edge between two corners of a cell: where tetrahedra and cells meet.
            int cell[3];
            for (int axis = 0; axis < 3; ++axis) {
                cell[axis] = std::min(node[axis](rng), n[axis] - 2);
            }
            const int a = corner(rng), b = corner(rng), c = corner(rng);
            auto at = [&](int xyz) {
                return grid.node(cell[0] + (xyz >> 2), cell[1] + ((xyz >> 1) & 1), cell[2] + (xyz & 1));
            };
            const double x = unit(rng), y = s % 3 == 0 ? 0.0 : unit(rng) * (1 - x);
            for (int axis = 0; axis < 3; ++axis) {
                q[axis] = at(a)[axis] + x * (at(b)[axis] - at(a)[axis]) + y * (at(c)[axis] - at(a)[axis]);
            }
            expectSameAsPlain(grid, indexed, colour(q[0], q[1], q[2]), kind.what);
        }
        // The box's faces, a hair either side, far outside, and values no bound covers.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (int axis = 0; axis < 3; ++axis) {
            const double span = hi[axis] - lo[axis];
            for (double edge : {lo[axis], hi[axis], std::nextafter(lo[axis], -HUGE_VAL),
                                std::nextafter(hi[axis], HUGE_VAL), lo[axis] - 1e-9 * span, hi[axis] + 1e-9 * span,
                                lo[axis] - span, hi[axis] + 2 * span, nan, HUGE_VAL, -HUGE_VAL, 1e300, -1e200}) {
                double q[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
                q[axis] = edge;
                expectSameAsPlain(grid, indexed, colour(q[0], q[1], q[2]), kind.what);
            }
        }
    }
}

TEST(LatticeIndexTest, TheBucketsAreBuiltAfterTheGridLastChanged)
{
    std::mt19937 rng(31);
    C3D grid = perturbedGrid(evenLevels(9, 65535), evenLevels(9, 65535), evenLevels(9, 65535), 0.3, false, rng);
    const double at = 65535.0 / 8 * 3 + 700.0;
    // The plain scan answers the first look-ups; then the buckets, once, shared by copies.
    for (unsigned i = 0; i <= C3D::kLookUpsBeforeBuckets; ++i) {
        double r, g, b;
        lut3d::Apply3DLUT(at, at, at, grid, r, g, b);
    }
    const lut3d::CellBuckets* built = grid.buckets();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(grid.bucketsForLookUp(), built) << "built once, then kept";
    C3D copy(grid);
    EXPECT_EQ(copy.buckets(), built) << "a copy keeps what was built";

    // A node moved near the input: looked up at once with its new place, as the plain search does.
    grid.Rin(3, 3, 3) += 900.0;
    EXPECT_EQ(grid.bucketsForLookUp(), nullptr) << "the plain scan answers right after a change";
    expectSameAsPlain(grid, lut3d::IndexedGrid(grid), colour(at, at, at), "a moved node");
    expectSameAsPlain(copy, lut3d::IndexedGrid(copy), colour(at, at, at), "the copy is its own grid");
    EXPECT_NE(grid.buckets(), built);

    // Back on a lattice the lattice answers; a grid the bounds cannot cover has no buckets.
    C3D regular;
    regular.setgird(evenLevels(9, 65535));
    EXPECT_EQ(regular.buckets(), nullptr);
    regular.Bin(4, 4, 4) = 1e200;
    EXPECT_EQ(regular.buckets(), nullptr);
    expectSameAsPlain(regular, lut3d::IndexedGrid(regular), colour(at, at, at), "a node no bound covers");
}

// Building a grid's buckets takes seconds on large grids; other grids and copies go on meanwhile.
TEST(LatticeIndexTest, ABucketBuildHoldsUpNoOtherGrid)
{
    std::mt19937 rng(41);
    const C3D building =
        perturbedGrid(evenLevels(17, 65535), evenLevels(17, 65535), evenLevels(17, 65535), 1.0 / 3, false, rng);
    std::atomic<bool> started{false};
    std::thread builder([&] {
        started = true;
        building.buckets();
    });
    while (!started)
        std::this_thread::yield();
    // Well inside the build, which takes far longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    C3D regular;
    regular.setgird(evenLevels(5, 65535));
    EXPECT_NE(regular.lattice(), nullptr);
    const C3D copy(building);
    EXPECT_EQ(copy.bucketsForLookUp(), nullptr) << "the lattice and the copy had to wait for the other grid's build";
    builder.join();
    EXPECT_NE(building.buckets(), nullptr);
}

} // namespace
