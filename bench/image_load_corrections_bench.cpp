// The passes a photograph meets at load and before display, over a
// 24-megapixel image (6000 x 4000) with every hardware thread: orientation
// correction (a quarter turn and a half turn), gamma and fill, with 8 bits
// per channel (32-bit pixels) and 16 bits per channel (64-bit pixels, as
// camera RAW images load). Fill serves 32-bit pixels only.
//
// Argument: bits per channel (8 or 16).

#include "kv/image_unified.h"
#include "quiet_stdout.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using bitmap = kv::image_unified<kv::image_freeimage>;

constexpr int width = 6000;
constexpr int height = 4000;

bitmap photograph(int bits_per_channel) {
    bitmap image(width, height, false);
    if (bits_per_channel == 16) image.image.set_bytes_per_pixel(8);
    for (int y = 0; y < height; ++y)
        std::memset(image.image.data_row(y), (y * 7) & 0xFF, std::size_t(image.image.bytes_per_line()));
    return image;
}

void report(benchmark::State& state) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(width) * height * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void orientation(benchmark::State& state, int code) {
    bitmap image = photograph(int(state.range(0)));
    for (auto _ : state) {
        image.correct_orientation(code);
        benchmark::DoNotOptimize(image.image.data());
    }
    report(state);
}

void BM_orientation_quarter_turn(benchmark::State& state) {
    orientation(state, 8);
}
void BM_orientation_half_turn(benchmark::State& state) {
    orientation(state, 3);
}

void BM_gamma(benchmark::State& state) {
    bitmap image = photograph(int(state.range(0)));
    quiet_stdout quiet;
    for (auto _ : state) {
        image.gamma(0.45454544f);
        benchmark::DoNotOptimize(image.image.data());
    }
    report(state);
}

void BM_fill(benchmark::State& state) {
    bitmap image = photograph(8);
    uint32_t value = 0;
    for (auto _ : state) {
        image.fill(kv::pixel_argb(value++));
        benchmark::DoNotOptimize(image.image.data());
    }
    report(state);
}

}  // namespace

BENCHMARK(BM_orientation_quarter_turn)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_orientation_half_turn)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_gamma)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_fill)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
