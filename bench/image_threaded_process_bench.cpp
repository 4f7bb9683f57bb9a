// Cost of one image pass in both forms: an empty pass (the bare cost of
// cutting, queueing or starting threads and waiting) and a trivial per-pixel
// pass, over the cone editor's size and over a 24-megapixel photograph.
//
// Arguments: width, height, workers (0: the hardware concurrency).
// The rectangle form's pool is built with every hardware thread first, so a
// run with fewer workers measures that many stripes on an idle pool.

#include "kv/global_storage.h"
#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"

#include <benchmark/benchmark.h>

#include <string>
#include <thread>

namespace {

using image_type = kv::image_unified<kv::image_crossbreed>;
using iterator = kv::unified_pixel_iterator<kv::image_crossbreed>;

int hardware_workers() {
    // std::thread::hardware_concurrency() may return 0 when the count is unknown; that case falls
    // back to 1.
    const int n = static_cast<int>(std::thread::hardware_concurrency());
    return n > 0 ? n : 1;
}

// Zero or a negative count stores the hardware count instead; for example, 0 on an 8-thread
// machine stores 8.
void set_workers(int n) {
    kv::global_storage<std::string, int>::erase("custom_core_count");
    kv::global_storage<std::string, int>::set("custom_core_count", n > 0 ? n : hardware_workers());
}

// The static is initialised once per process. That one 1x1 pass with every thread sets up the
// rectangle form's pool before any timed run.
void build_pool_with_every_thread() {
    static const bool built = [] {
        set_workers(0);
        image_type one(1, 1, true);
        kv::image_threaded_process(one, QRect(0, 0, 1, 1), [](image_type&, QRect) {});
        return true;
    }();
    (void)built;
}

// kIsRate divides pixels * iterations / 1e6 by the elapsed time. The workers counter shows the
// hardware count for argument 0.
void report(benchmark::State& state, int64_t pixels) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["workers"] = double(state.range(2) > 0 ? state.range(2) : hardware_workers());
}

// A cheap write to two bytes of a 4-byte pixel, so the pass has real per-pixel work.
void add_pixel(unsigned char* p) {
    p[0] = static_cast<unsigned char>(p[0] + 1);
    p[1] = static_cast<unsigned char>(p[1] ^ 0x55);
}

void rectangle_empty(benchmark::State& state) {
    build_pool_with_every_thread();
    image_type image(int(state.range(0)), int(state.range(1)), true);
    set_workers(int(state.range(2)));
    const QRect rect(0, 0, image.image.width(), image.image.height());
    for (auto _ : state) kv::image_threaded_process(image, rect, [](image_type&, QRect) {});
    report(state, image.image.count());
}

void rectangle_per_pixel(benchmark::State& state) {
    build_pool_with_every_thread();
    image_type image(int(state.range(0)), int(state.range(1)), true);
    set_workers(int(state.range(2)));
    const QRect rect(0, 0, image.image.width(), image.image.height());
    for (auto _ : state)
        kv::image_threaded_process(image, rect, [](image_type& target, QRect stripe) {
            // QRect's bottom() and right() are inclusive (bottom = top + height - 1), hence the <=
            // comparisons.
            for (int y = stripe.top(); y <= stripe.bottom(); ++y) {
                unsigned char* row = target.image.data_row(y);
                // Pixels are 4 bytes wide, so pixel x starts at byte 4 * x of its row.
                for (int x = stripe.left(); x <= stripe.right(); ++x) add_pixel(row + 4 * x);
            }
        });
    benchmark::DoNotOptimize(image.image.data());
    report(state, image.image.count());
}

void range_empty(benchmark::State& state) {
    image_type image(int(state.range(0)), int(state.range(1)), true);
    set_workers(int(state.range(2)));
    for (auto _ : state) kv::image_threaded_process(image, [](image_type&, iterator, iterator, std::size_t) {});
    report(state, image.image.count());
}

void range_per_pixel(benchmark::State& state) {
    image_type image(int(state.range(0)), int(state.range(1)), true);
    set_workers(int(state.range(2)));
    for (auto _ : state)
        kv::image_threaded_process(image, [](image_type&, iterator begin, iterator end, std::size_t) {
            // The range is walked as raw bytes in 4-byte pixel steps, from begin.current up to
            // end.current.
            for (unsigned char* p = begin.current; p != end.current; p += 4) add_pixel(p);
        });
    benchmark::DoNotOptimize(image.image.data());
    report(state, image.image.count());
}

// Eight argument sets: 440x338 and 6000x4000, each with 1, 2, 4 and 0 workers.
void sizes_and_workers(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height", "workers"});
    for (auto size : {std::pair{440, 338}, std::pair{6000, 4000}})
        for (int workers : {1, 2, 4, 0}) b->Args({size.first, size.second, workers});
    b->UseRealTime();
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(rectangle_empty)->Apply(sizes_and_workers);
BENCHMARK(rectangle_per_pixel)->Apply(sizes_and_workers);
BENCHMARK(range_empty)->Apply(sizes_and_workers);
BENCHMARK(range_per_pixel)->Apply(sizes_and_workers);

}  // namespace

BENCHMARK_MAIN();
