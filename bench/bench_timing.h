#pragma once
// Timing shared by the benchmark programs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

// Runs body once per iteration and returns the mean seconds per call.
template <typename F>
double timed(benchmark::State& state, F body) {
    double total = 0.0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++n;
    }
    return total / double(std::max<int64_t>(n, 1));
}
