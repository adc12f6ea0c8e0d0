// Cost of one colour difference as the validators call it: two XYZ colours and a white.
#include <benchmark/benchmark.h>

#include "huecalc/huecalc.h"

namespace {

colour xyz(double X, double Y, double Z)
{
    // The braces zero the whole struct, so the fields other than X, Y and Z hold 0 and not
    // leftover stack data.
    colour c{};
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    return c;
}

// White has Y = 100 and the two samples use the same scale, so the target's Y of 29.3 is 29.3 % of
// white.
const colour kWhite = xyz(96.42, 100.0, 82.49);
const colour kTarget = xyz(28.1, 29.3, 31.5);
const colour kMeasured = xyz(28.9, 29.0, 30.2);

void BM_DeltaE2000(benchmark::State& state)
{
    double dE = 0;
    for (auto _ : state) {
        Colour_cieDeltaE2000(kTarget, kMeasured, kWhite, &dE);
        benchmark::DoNotOptimize(dE);
    }
}
BENCHMARK(BM_DeltaE2000);

void BM_DeltaE94(benchmark::State& state)
{
    double dE = 0;
    for (auto _ : state) {
        Colour_cieDeltaE94(kTarget, kMeasured, kWhite, 1.0, 1.0, 1.0, &dE);
        benchmark::DoNotOptimize(dE);
    }
}
BENCHMARK(BM_DeltaE94);

void BM_DeltaE76(benchmark::State& state)
{
    double dE = 0, dL = 0, dC = 0, dH = 0;
    for (auto _ : state) {
        // The call fills four results, so its time covers all of them although only dE is kept
        // alive.
        Colour_cieDeltaE(kTarget, kMeasured, kWhite, &dE, &dL, &dC, &dH);
        benchmark::DoNotOptimize(dE);
    }
}
BENCHMARK(BM_DeltaE76);

void BM_xy2tmp(benchmark::State& state)
{
    // One struct carries both input and output: x and y go in, and colourTemperature is read from
    // it after the call.
    colour c{};
    c.x = 0.3127;
    c.y = 0.3290;
    for (auto _ : state) {
        Colour_xy2tmp(&c);
        benchmark::DoNotOptimize(c.colourTemperature);
    }
}
BENCHMARK(BM_xy2tmp);

} // namespace

BENCHMARK_MAIN();
