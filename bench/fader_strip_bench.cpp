// The fourteen faders the main window builds at start: seven in the cone
// editor, three for skin tones (all fader_medium), three global fader_normal
// with the centre mark, and the navigator's fader_small. The first set decodes
// each strip path once; every later set shares those pixels.
#include "kv/widgets/fader.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace {

std::vector<std::unique_ptr<kv::fader>> main_window_faders() {
    std::vector<std::unique_ptr<kv::fader>> faders;
    for (int i = 0; i < 7; ++i) faders.push_back(std::make_unique<kv::fader_medium>(0, 100, 0, false));
    faders.push_back(std::make_unique<kv::fader_medium>(0, 100, 0, false));
    faders.push_back(std::make_unique<kv::fader_medium>(-100, 100, 0, false));
    faders.push_back(std::make_unique<kv::fader_medium>(-100, 100, 0, false));
    faders.push_back(std::make_unique<kv::fader_normal>(-1000, 1000, 0, false, true));
    faders.push_back(std::make_unique<kv::fader_normal>(-12500, 12500, 0, false, true));
    faders.push_back(std::make_unique<kv::fader_normal>(-1000, 1000, 0, false, true));
    faders.push_back(std::make_unique<kv::fader_small>(10, 1000, 100, false));
    return faders;
}

void build_set(benchmark::State& state) {
    size_t buffers = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto faders = main_window_faders();
        state.PauseTiming();
        std::set<const uchar*> distinct;
        bytes = 0;
        for (const auto& f : faders)
            for (const QImage* strip : {&f->sprite, &f->sprite_disabled})
                if (!strip->isNull() && distinct.insert(strip->constBits()).second) bytes += strip->sizeInBytes();
        buffers = distinct.size();
        faders.clear();
        state.ResumeTiming();
    }
    state.counters["pixel_buffers"] = double(buffers);
    state.counters["strip_MB"] = double(bytes) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        // Qt's own first-time costs (style-sheet style, fonts) are not the
        // faders': a plain styled slider pays them before the first set.
        QSlider warm_up;
        warm_up.setStyleSheet("QSlider::handle:horizontal{width: 35px;}");
        warm_up.ensurePolished();
    }
    // The first set runs once, in a fresh process: it pays the decoding.
    benchmark::RegisterBenchmark("first_set_of_14", build_set)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("second_set_of_14", build_set)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
