// Look-ups per second through a 3D-LUT grid: our tetrahedral look-up (plain scan, lattice, buckets, indexed
// snapshot) beside LittleCMS's tetrahedral CLUT evaluation of the same table (16-bit stage in an unoptimised
// pipeline, and float), on regular and perturbed grids; the buckets' building; f1v3's worst case. Compare rates
// within one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "LcmsClut.h"
#include "lut3d/CellBuckets.h"
#include "lut3d/ColourTransforms.h"
#include "lut3d/IndexedGrid.h"

namespace {

// An N-level regular grid on 0..65535 whose out mixes per-channel gamma curves.
lut3d::C3D table(int n)
{
    std::vector<double> levels;
    for (int i = 0; i < n; ++i) {
        levels.push_back(65535.0 * i / (n - 1));
    }
    lut3d::C3D grid;
    grid.setgird(levels);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) {
                const double r = std::pow(static_cast<double>(i) / (n - 1), 2.2);
                const double g = std::pow(static_cast<double>(j) / (n - 1), 1.8);
                const double b = std::pow(static_cast<double>(k) / (n - 1), 2.4);
                grid.Rout(i, j, k) = 65535.0 * (0.8 * r + 0.1 * g + 0.1 * b);
                grid.Gout(i, j, k) = 65535.0 * (0.1 * r + 0.8 * g + 0.1 * b);
                grid.Bout(i, j, k) = 65535.0 * (0.1 * r + 0.1 * g + 0.8 * b);
            }
        }
    }
    return grid;
}

// Every "in" moved by up to a third of the spacing.
lut3d::C3D perturbed(int n)
{
    lut3d::C3D grid = table(n);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> shift(-65535.0 / (n - 1) / 3, 65535.0 / (n - 1) / 3);
    for (int i = 1; i < n - 1; ++i) {
        for (int j = 1; j < n - 1; ++j) {
            for (int k = 1; k < n - 1; ++k) {
                grid.Rin(i, j, k) += shift(rng);
                grid.Gin(i, j, k) += shift(rng);
                grid.Bin(i, j, k) += shift(rng);
            }
        }
    }
    return grid;
}

std::vector<double> inputs(std::size_t count)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> any(0.0, 65535.0);
    std::vector<double> v(count * 3);
    for (double& x : v) {
        x = any(rng);
    }
    return v;
}

void lookUps(benchmark::State& state, std::size_t done)
{
    state.SetItemsProcessed(static_cast<int64_t>(done));
    state.counters["look-ups/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

// Apply3DLUT on the grid itself over count inputs in turn.
void throughApply(benchmark::State& state, lut3d::C3D grid, std::size_t count)
{
    const std::vector<double> in = inputs(count);
    std::size_t n = 0, done = 0;
    for (auto _ : state) {
        double r, g, b;
        benchmark::DoNotOptimize(lut3d::Apply3DLUT(in[3 * n], in[3 * n + 1], in[3 * n + 2], grid, r, g, b));
        benchmark::DoNotOptimize(r);
        n = (n + 1) % count;
        ++done;
    }
    lookUps(state, done);
}

// The plain search itself (every cell scanned, then the 27 around the nearest): what every look-up ran before
// lattices and buckets were found.
void plainSearch(benchmark::State& state, const lut3d::C3D& grid)
{
    const std::vector<double> in = inputs(256);
    std::size_t n = 0, done = 0;
    for (auto _ : state) {
        lut3d::CIEColour c, out;
        c.R = in[3 * n];
        c.G = in[3 * n + 1];
        c.B = in[3 * n + 2];
        benchmark::DoNotOptimize(
            lut3d::f1Around(out, c, grid, lut3d::NearestCell::find(grid, lut3d::NearestCell::Step{1, 1, 1}, c)));
        n = (n + 1) % 256;
        ++done;
    }
    lookUps(state, done);
}

void BM_PlainSearch(benchmark::State& state) { plainSearch(state, table(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_PlainSearch)->Arg(17)->Arg(33);

void BM_PlainSearchPerturbed(benchmark::State& state)
{
    plainSearch(state, perturbed(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PlainSearchPerturbed)->Arg(17)->Arg(33);

// Apply3DLUT on the regular grid itself: the lattice is found at the first look-up and kept.
void BM_Apply3DLUT_Lattice(benchmark::State& state)
{
    throughApply(state, table(static_cast<int>(state.range(0))), 4096);
}
BENCHMARK(BM_Apply3DLUT_Lattice)->Arg(17)->Arg(33)->Arg(65);

// Apply3DLUT on the perturbed grid itself, through the buckets built beforehand (the look-ups after the grid
// last changed build them once); their memory as a counter.
void BM_Apply3DLUT_Perturbed(benchmark::State& state)
{
    lut3d::C3D grid = perturbed(static_cast<int>(state.range(0)));
    const lut3d::CellBuckets* buckets = grid.buckets();
    state.counters["bucket MiB"] = buckets ? static_cast<double>(buckets->bytes()) / (1024.0 * 1024.0) : 0.0;
    throughApply(state, std::move(grid), 4096);
}
BENCHMARK(BM_Apply3DLUT_Perturbed)->Arg(17)->Arg(33)->Arg(65);

// Building the buckets of a perturbed grid.
void BM_BuildBuckets(benchmark::State& state)
{
    const lut3d::C3D grid = perturbed(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(lut3d::CellBuckets::build(grid));
    }
}
BENCHMARK(BM_BuildBuckets)->Arg(17)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);

void indexed(benchmark::State& state, const lut3d::C3D& grid)
{
    const lut3d::IndexedGrid index(grid);
    const std::vector<double> in = inputs(4096);
    std::size_t n = 0, done = 0;
    for (auto _ : state) {
        double r, g, b;
        benchmark::DoNotOptimize(index.Apply3DLUT(in[3 * n], in[3 * n + 1], in[3 * n + 2], r, g, b));
        benchmark::DoNotOptimize(r);
        n = (n + 1) % 4096;
        ++done;
    }
    lookUps(state, done);
}

void BM_Apply3DLUT_Indexed(benchmark::State& state) { indexed(state, table(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_Apply3DLUT_Indexed)->Arg(17)->Arg(33)->Arg(65);

void BM_Apply3DLUT_IndexedPerturbed(benchmark::State& state)
{
    indexed(state, perturbed(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Apply3DLUT_IndexedPerturbed)->Arg(17)->Arg(33)->Arg(65);

// LittleCMS's float tetrahedral interpolation of the same table, one colour a call (the 0..65535 scaling
// included, as our look-up takes that range).
void BM_LittleCmsTetrahedral(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    lut3d::C3D grid = table(n);
    const lut3d_test::LcmsClut lcms(grid, n);
    const std::vector<double> in = inputs(4096);
    std::size_t m = 0, done = 0;
    for (auto _ : state) {
        double o[3];
        lcms.eval(&in[3 * m], o);
        benchmark::DoNotOptimize(o[0]);
        m = (m + 1) % 4096;
        ++done;
    }
    lookUps(state, done);
}
BENCHMARK(BM_LittleCmsTetrahedral)->Arg(17)->Arg(33)->Arg(65);

// The anchor: LittleCMS's 16-bit tetrahedral evaluation of the same table, a CLUT stage in an unoptimised
// pipeline, one colour a call on the same inputs rounded to 16 bits.
void BM_LittleCms16Tetrahedral(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    lut3d::C3D grid = table(n);
    const lut3d_test::LcmsClut16 lcms(grid, n);
    const std::vector<double> in = inputs(4096);
    std::vector<cmsUInt16Number> in16(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        in16[i] = static_cast<cmsUInt16Number>(in[i] + 0.5);
    }
    std::size_t m = 0, done = 0;
    for (auto _ : state) {
        cmsUInt16Number o[3];
        lcms.eval(&in16[3 * m], o);
        benchmark::DoNotOptimize(o[0]);
        m = (m + 1) % 4096;
        ++done;
    }
    lookUps(state, done);
}
BENCHMARK(BM_LittleCms16Tetrahedral)->Arg(17)->Arg(33)->Arg(65);

// f1v3 at its worst: an input no step holds, so every step runs its own scan and 27-cell search.
void BM_F1v3WorstCase(benchmark::State& state)
{
    lut3d::C3D grid = table(static_cast<int>(state.range(0)));
    lut3d::CIEColour in;
    in.R = -1000.0;
    in.G = 70000.0;
    in.B = 30000.0;
    for (auto _ : state) {
        lut3d::CIEColour out;
        benchmark::DoNotOptimize(lut3d::f1v3(out, in, grid));
    }
}
BENCHMARK(BM_F1v3WorstCase)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
