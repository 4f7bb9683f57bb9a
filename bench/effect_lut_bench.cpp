// The effect's per-frame costs: the LUT rebuild at each frame setup (six
// points, every control active) and the per-pixel lookup through the
// component interface, next to a plain scalar trilinear loop over the same
// float LUT for comparison.

#include "huvola.h"
#include "kv_source/kv1_host.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Sets every control of six points and the global sliders, then rebuilds once, so current_lut is
// filled before any benchmark reads it.
struct effect {
    std::shared_ptr<kv1::huvola> component = std::make_shared<kv1::huvola>();
    std::shared_ptr<kv1::chost_v1> host = std::make_shared<kv1::chost_v1>(std::weak_ptr<kv1::icomponent_v1>(component));

    effect() {
        component->initialize(host);
        // Points are named " 0" to " 5". v runs 0.15, 0.28 … 0.80, and the target is shifted +0.05
        // in red and −0.05 in green from the source. Radius runs 60 to 210, and Fall Off cycles 1,
        // 2, 3, 1, 2, 3.
        for (int p = 0; p < 6; ++p) {
            const std::string n = " " + std::to_string(p);
            const float v = 0.15f + 0.13f * p;
            color("Source Color" + n, v, 0.5f, 1 - v);
            color("Target Color" + n, v + 0.05f, 0.45f, 1 - v);
            std::dynamic_pointer_cast<kv1::cparameter_continuous_v1>(component->get_parameter("Radius" + n))
                ->set_value(60.0f + 30 * p, true);
            std::dynamic_pointer_cast<kv1::cparameter_integral_v1>(component->get_parameter("Fall Off" + n))
                ->set_value(1 + p % 3, true);
        }
        // All six global controls get 30, so none of them is left inactive.
        for (const char* name : {"Protect Skin Tones", "Boost Skin Tones", "Global Contrast", "Global Chroma",
                                 "Global Luminance", "Skin Tone Hue"})
            std::dynamic_pointer_cast<kv1::cparameter_continuous_v1>(component->get_parameter(name))
                ->set_value(30, true);
        rebuild();
    }
    ~effect() { component->terminate(); }
    // Colours go in alpha first, with alpha fixed at 1.
    void color(const std::string& name, float r, float g, float b) {
        std::dynamic_pointer_cast<kv1::cparameter_color_v1>(component->get_parameter(name))
            ->set_value({1, r, g, b}, true);
    }
    // The rebuild is driven by the same before-render notification a frame setup sends, with no
    // particular parameter uid.
    void rebuild() { component->notify(kv1::event{kv1::event_before_render, kv1::invalid_uid, {}, {}}); }
};

// Red ramps 0 to 1 across a row (x = 1919 gives exactly 1.0), green ramps down the rows, and blue
// repeats a 256-step pattern.
std::vector<kv1::param_argb> frame() {
    std::vector<kv1::param_argb> pixels(1920 * 1080);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {1, (i % 1920) / 1919.0f, (i / 1920) / 1079.0f, ((i * 7) % 256) / 255.0f};
    return pixels;
}

void BM_RebuildSixPointsAllControls(benchmark::State& state) {
    effect e;
    for (auto _ : state) {
        e.rebuild();
        benchmark::DoNotOptimize(e.component->current_lut()[0]);
    }
}
BENCHMARK(BM_RebuildSixPointsAllControls)->Unit(benchmark::kMillisecond);

void BM_LookupThroughComponent1080p(benchmark::State& state) {
    effect e;
    const auto in = frame();
    std::vector<kv1::param_argb> out(in.size());
    kv1::icomponent_v1* c = e.component.get();
    for (auto _ : state) {
        // One call through the interface pointer per pixel, with x and y recovered from the index,
        // so the call cost is part of the timing.
        for (size_t i = 0; i < in.size(); ++i) c->lookup_color(int(i % 1920), int(i / 1920), in[i], out[i]);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LookupThroughComponent1080p)->Unit(benchmark::kMillisecond);

// The reference: trilinear interpolation written straight over the LUT.
void BM_PlainTrilinearLoop1080p(benchmark::State& state) {
    effect e;
    const kv1::lut17& lut = e.component->current_lut();
    const auto in = frame();
    std::vector<kv1::param_argb> out(in.size());
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); ++i) {
            // Scales each channel to the 17-node grid: 0.5 gives 8.0, so r0 = 8 and tr = 0.
            const float fr = in[i].red * 16, fg = in[i].green * 16, fb = in[i].blue * 16;
            const int r0 = int(fr), g0 = int(fg), b0 = int(fb);
            // At 1.0 the position is 16, so r0 = 16 and r1 is clamped to 16. This keeps the upper
            // neighbour inside the table.
            const int r1 = r0 < 16 ? r0 + 1 : 16, g1 = g0 < 16 ? g0 + 1 : 16, b1 = b0 < 16 ? b0 + 1 : 16;
            const float tr = fr - r0, tg = fg - g0, tb = fb - b0;
            float res[3];
            for (int ch = 0; ch < 3; ++ch) {
                auto v = [&](int r, int g, int b) {
                    // Red is the slowest axis: 289 = 17 × 17 nodes per red step, 17 per green
                    // step.
                    const kv1::lut17_node& n = lut[r * 289 + g * 17 + b];
                    return ch == 0 ? n.r : ch == 1 ? n.g : n.b;
                };
                // Interpolates along red on the four edges, then along green, then along blue.
                const float c00 = v(r0, g0, b0) + (v(r1, g0, b0) - v(r0, g0, b0)) * tr;
                const float c10 = v(r0, g1, b0) + (v(r1, g1, b0) - v(r0, g1, b0)) * tr;
                const float c01 = v(r0, g0, b1) + (v(r1, g0, b1) - v(r0, g0, b1)) * tr;
                const float c11 = v(r0, g1, b1) + (v(r1, g1, b1) - v(r0, g1, b1)) * tr;
                const float c0 = c00 + (c10 - c00) * tg, c1 = c01 + (c11 - c01) * tg;
                res[ch] = c0 + (c1 - c0) * tb;
            }
            // Alpha passes through untouched.
            out[i] = {in[i].alpha, res[0], res[1], res[2]};
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainTrilinearLoop1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
