// Times of our work and its anchor taken one after the other in each benchmark iteration, so a load that comes
// and goes on shared cores reaches both alike; reported as the medians of each and of their paired ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

class PairedTimes {
public:
    using Clock = std::chrono::steady_clock;

    // One pair: ours ran from t0 to t1, the anchor from t1 to t2.
    void add(Clock::time_point t0, Clock::time_point t1, Clock::time_point t2)
    {
        ours_.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        anchor_.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        ratio_.push_back(ours_.back() / anchor_.back());
    }

    // Counters "ours" and "anchor" (ms) and "ratio", each the median over the pairs.
    void report(benchmark::State& state) const
    {
        state.counters["ours"] = median(ours_);
        state.counters["anchor"] = median(anchor_);
        state.counters["ratio"] = median(ratio_);
    }

private:
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    }

    std::vector<double> ours_, anchor_, ratio_;
};
