// The plug-in's frame costs as a host meets them: the built HuvolaFx bundle
// loaded through the test host, one instance with a graded look (six points
// and the global controls), frames of 1920 x 1080 and 3840 x 2160 at 8 and
// 16 bits, the host's iterate splitting rows over one or every hardware
// thread. Beside it, in the same run, the desktop program's kv::lut_apply_bgra8
// on the same frame in BGRA with the look's LUT in its 16-bit store, rows
// split the same way.
//
// Arguments of the frame benchmarks: width, height, bits, threads (0 = all).
#include "bench_support.h"
#include "fxhost.h"
#include "kv/lut.h"
#include "kv/lut_lookup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

PF_Pixel colour(int r, int g, int b) {
    return PF_Pixel{255, uint8_t(r), uint8_t(g), uint8_t(b)};
}

// One loaded plug-in with one graded instance, kept for the whole run (the
// test host allows one host per process).
struct plugin {
    fxhost::host host;
    fxhost::instance* inst = nullptr;
    PF_EntryPointFunc entry = nullptr;

    plugin() {
        std::string error;
        if (!host.load(HUVOLAFX_PLUGIN, &error)) {
            std::fprintf(stderr, "cannot load %s: %s\n", HUVOLAFX_PLUGIN, error.c_str());
            std::exit(1);
        }
        entry = reinterpret_cast<PF_EntryPointFunc>(host.symbol("EntryPointFunc"));
        host.global_setup();
        inst = &host.add_instance();
        const PF_Pixel sources[6] = {colour(200, 60, 40), colour(40, 90, 200),   colour(230, 180, 150),
                                     colour(60, 160, 70), colour(120, 120, 120), colour(250, 220, 60)};
        for (int p = 0; p < 6; ++p) {
            const std::string n = " " + std::to_string(p);
            PF_Pixel target = sources[p];
            target.red = uint8_t(target.red * 3 / 4);
            target.green = uint8_t(std::min(255, target.green + 30));
            set("Source Color" + n, [&](PF_ParamDef& d) { d.u.cd.value = sources[p]; });
            set("Target Color" + n, [&](PF_ParamDef& d) { d.u.cd.value = target; });
            set("Radius" + n, [&](PF_ParamDef& d) { d.u.fs_d.value = 60 + 25 * p; });
            set("Fall Off" + n, [&](PF_ParamDef& d) { d.u.pd.value = 1 + p % 3; });
        }
        for (const char* name : {"Protect Skin Tones", "Boost Skin Tones", "Global Contrast", "Global Chroma",
                                 "Global Luminance", "Skin Tone Hue"})
            set(name, [](PF_ParamDef& d) { d.u.fs_d.value = 30; });
    }
    ~plugin() {
        host.remove(*inst);
        host.global_setdown();
    }
    void set(const std::string& name, const std::function<void(PF_ParamDef&)>& change) {
        host.set_value(*inst, host.param_index(*inst, name), change);
    }
    PF_Err send(PF_Cmd cmd, fxhost::world& input, fxhost::world& output) {
        PF_InData in = host.make_in_data(inst);
        std::vector<PF_ParamDef> defs = inst->params;
        input.fill_out(defs[0].u.ld);
        std::vector<PF_ParamDef*> list;
        for (auto& d : defs) list.push_back(&d);
        PF_LayerDef out;
        output.fill_out(out);
        PF_OutData od{};
        return entry(cmd, &in, &od, list.data(), &out, nullptr);
    }
    // The look's LUT in the desktop program's 16-bit store, read back from a
    // render of the 17^3 lattice colours.
    kv::lut_rgba_17x17x17<unsigned short> lut() {
        fxhost::world input(AEGP_WorldType_16, 4913, 1), output(AEGP_WorldType_16, 4913, 1);
        for (int r = 0; r < 17; ++r)
            for (int g = 0; g < 17; ++g)
                for (int b = 0; b < 17; ++b)
                    input.px16(r * 289 + g * 17 + b, 0) =
                        PF_Pixel16{32768, uint16_t(r * 2048), uint16_t(g * 2048), uint16_t(b * 2048)};
        send(PF_Cmd_FRAME_SETUP, input, output);
        send(PF_Cmd_RENDER, input, output);
        send(PF_Cmd_FRAME_SETDOWN, input, output);
        kv::lut_rgba_17x17x17<unsigned short> lut;
        auto wide = [](uint16_t v) { return (unsigned short)std::min(65535, v * 2); };
        for (size_t n = 0; n < lut.size(); ++n) {
            const PF_Pixel16 p = output.px16(int(n), 0);
            lut[n] = kv::bgra<unsigned short>{wide(p.blue), wide(p.green), wide(p.red), 65535};
        }
        return lut;
    }
};

plugin& the_plugin() {
    static plugin p;
    return p;
}

// A frame in which neighbouring pixels differ.
std::unique_ptr<fxhost::world> frame(int width, int height, int bits) {
    auto w = std::make_unique<fxhost::world>(bits == 16 ? AEGP_WorldType_16 : AEGP_WorldType_8, width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned r = unsigned(x * 255 / (width - 1)), g = unsigned(y * 255 / (height - 1)),
                           b = unsigned((x * 7 + y * 13) % 256);
            if (bits == 16)
                w->px16(x, y) = PF_Pixel16{32768, uint16_t(r * 128), uint16_t(g * 128), uint16_t(b * 128)};
            else
                w->px8(x, y) = PF_Pixel8{255, uint8_t(r), uint8_t(g), uint8_t(b)};
        }
    return w;
}

void rate(benchmark::State& state, double pixels) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Render(benchmark::State& state) {
    plugin& p = the_plugin();
    const int width = int(state.range(0)), height = int(state.range(1)), bits = int(state.range(2));
    p.host.set_iterate_threads(workers_of(state.range(3)));
    auto input = frame(width, height, bits);
    auto output = frame(width, height, bits);
    p.send(PF_Cmd_FRAME_SETUP, *input, *output);
    for (auto _ : state) {
        if (p.send(PF_Cmd_RENDER, *input, *output) != PF_Err_NONE) state.SkipWithError("render failed");
    }
    p.send(PF_Cmd_FRAME_SETDOWN, *input, *output);
    rate(state, double(width) * height);
}

// Frame setup: the 52 values copied in and the LUT rebuilt (event 5).
void BM_FrameSetup(benchmark::State& state) {
    plugin& p = the_plugin();
    auto input = frame(16, 16, 8);
    auto output = frame(16, 16, 8);
    for (auto _ : state) p.send(PF_Cmd_FRAME_SETUP, *input, *output);
    p.send(PF_Cmd_FRAME_SETDOWN, *input, *output);
}

// The desktop program's LUT pass on the same frame in BGRA.
void BM_LutApplyBgra8(benchmark::State& state) {
    static const kv::lut_rgba_17x17x17<unsigned short> lut = the_plugin().lut();
    const int width = int(state.range(0)), height = int(state.range(1));
    const int threads = std::min(workers_of(state.range(3)), height);
    auto source = frame(width, height, 8);
    std::vector<unsigned char> bgra(size_t(width) * height * 4), out(bgra.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const PF_Pixel8 px = source->px8(x, y);
            unsigned char* q = &bgra[(size_t(y) * width + x) * 4];
            q[0] = px.blue, q[1] = px.green, q[2] = px.red, q[3] = px.alpha;
        }
    auto rows = [&](int y0, int y1) {
        const size_t row = size_t(width) * 4;
        kv::lut_apply_bgra8(lut, bgra.data() + row * y0, out.data() + row * y0, size_t(width) * (y1 - y0));
    };
    for (auto _ : state) {
        if (threads == 1) {
            rows(0, height);
        } else {
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t) pool.emplace_back(rows, height * t / threads, height * (t + 1) / threads);
            for (auto& t : pool) t.join();
        }
        benchmark::DoNotOptimize(out.data());
    }
    rate(state, double(width) * height);
}

void frames(benchmark::internal::Benchmark* b, bool deep) {
    for (auto size : {std::pair<int, int>{1920, 1080}, std::pair<int, int>{3840, 2160}})
        for (int bits : deep ? std::vector<int>{8, 16} : std::vector<int>{8})
            for (int threads : {1, 0}) b->Args({size.first, size.second, bits, threads});
    b->ArgNames({"w", "h", "bits", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_FrameSetup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render)->Apply([](benchmark::internal::Benchmark* b) { frames(b, true); });
BENCHMARK(BM_LutApplyBgra8)->Apply([](benchmark::internal::Benchmark* b) { frames(b, false); });
BENCHMARK_MAIN();
