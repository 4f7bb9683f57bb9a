// The "To OX" export: 2^24 lookups into a 4096 x 4096 image and its PNG.
// The plain loop over the colours against the worker-row fill at 1, 2 and
// every worker (argument 0), the encode alone and the whole export.
#include "bench_support.h"

#include "ox_filter.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

namespace {

lut16 graded_look() {
    lut16 lut;
    lut.set_identity();
    for (std::size_t i = 0; i < lut16::size(); ++i) {
        auto& n = lut[i];
        n.r = static_cast<unsigned short>(n.r * 0.9);
        n.b = static_cast<unsigned short>(65535 - (65535 - n.b) * 0.8);
    }
    return lut;
}

void BM_loop(benchmark::State& state) {
    const lut16 lut = graded_look();
    // Allocated once outside the loop so each iteration only times the fill, which rewrites the
    // same 4096 x 4096 buffer; DoNotOptimize on its bits keeps those writes from being dropped.
    QImage image(4096, 4096, QImage::Format_ARGB32);
    for (auto _ : state) {
        fill_ox_filter_loop(lut, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_loop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_worker_rows(benchmark::State& state) {
    const lut16 lut = graded_look();
    // Argument 0 resolves to every worker through workers_of; the resolved count, not the
    // argument, goes into the workers counter.
    set_pass_workers(workers_of(state.range(0)));
    auto image = allocate_ox_filter_image();
    for (auto _ : state) {
        fill_ox_filter_image(lut, image);
        benchmark::DoNotOptimize(image.image.constBits());
    }
    state.counters["workers"] = workers_of(state.range(0));
}
BENCHMARK(BM_worker_rows)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_png_encode(benchmark::State& state) {
    const lut16 lut = graded_look();
    // The fill runs once, on all hardware workers, before the loop, so the loop times only the PNG
    // encode of an already filled image.
    set_pass_workers(hardware_workers());
    auto image = allocate_ox_filter_image();
    fill_ox_filter_image(lut, image);
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.image.save(&buffer, "PNG");
        // Set on every iteration, so the reported size is the last stream's, in MiB (bytes divided
        // by 2^20).
        state.counters["MiB"] = double(bytes.size()) / (1 << 20);
    }
}
BENCHMARK(BM_png_encode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_whole_export(benchmark::State& state) {
    const lut16 lut = graded_look();
    set_pass_workers(workers_of(state.range(0)));
    // Each iteration overwrites the same temporary file, which is removed once after the loop.
    const QString path = QDir::tempPath() + "/ox_export_bench.png";
    for (auto _ : state) benchmark::DoNotOptimize(write_ox_filter_png(lut, path));
    QFile::remove(path);
}
BENCHMARK(BM_whole_export)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
