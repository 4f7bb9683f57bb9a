#pragma once
// Shared by the benchmarks: worker counts (argument 0 stands for every
// hardware thread; the passes take their count from the registry) and the
// timing of one call.

#include "kv/global_storage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

inline int hardware_workers() {
    const int n = static_cast<int>(std::thread::hardware_concurrency());
    return n > 0 ? n : 1;
}

inline int workers_of(int64_t arg) {
    return arg > 0 ? int(arg) : hardware_workers();
}

inline void set_pass_workers(int n) {
    kv::global_storage<std::string, int>::erase("custom_core_count");
    kv::global_storage<std::string, int>::set("custom_core_count", n);
}

// Runs body once per iteration and returns the mean seconds per call; the
// fastest call goes to *fastest when asked for (on a shared machine the
// best estimate of the work itself).
template <typename F>
double timed(benchmark::State& state, F body, double* fastest = nullptr) {
    double total = 0.0, best = 0.0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        total += s;
        best = n == 0 ? s : std::min(best, s);
        ++n;
    }
    if (fastest) *fastest = best;
    return total / double(std::max<int64_t>(n, 1));
}
