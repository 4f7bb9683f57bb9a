// Cost of one LUT fill from the cone points. The fill runs on the GUI thread
// at every edit of the cone, so with a handful of points it has to stay far
// below a frame.
//
// Arguments: the number of enabled points, the fall-off kind (0 linear,
// 1 strong, 2 steep: the one with a sine per point and node). The points are
// spread over the cube with overlapping radii, as a real look has them.

#include "kv/cone_item.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void fill_lut(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto falloff = static_cast<uint8_t>(state.range(1));
    kv::huvola cone(QPixmap(), nullptr);
    unsigned seed = 12345;
    auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(bound));
    };
    for (int n = 0; n < count; ++n) {
        auto p = std::make_shared<kv::hcl_lut_cone_item>(&cone, next(256), next(256), next(256));
        p->color_modified = {static_cast<unsigned short>(next(65536)), static_cast<unsigned short>(next(65536)),
                             static_cast<unsigned short>(next(65536)), 0};
        p->radius = 10000 + next(30000);
        p->falloff = falloff;
        cone.add(p, true);
    }

    kv::lut_rgba_17x17x17<unsigned short> lut;
    for (auto _ : state) {
        cone.fill_lut(lut, false);
        benchmark::DoNotOptimize(lut.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(fill_lut)
    ->ArgNames({"points", "falloff"})
    ->ArgsProduct({{1, 6, 50}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Graphics items need a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
