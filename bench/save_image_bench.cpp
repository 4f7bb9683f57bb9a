// Speed of saving the graded image, stage by stage, as "Save Image" runs
// them on a 6000 x 4000 photograph, for JPEG (quality 95) and PNG:
// - compose_lut: the final LUT (every control active, six points);
// - new_bitmap: the FreeImage bitmap that is saved, with the loaded image's
//   Adobe RGB profile (its memory is touched for the first time here);
// - final_pass: the full-size pass through the LUT straight into that
//   bitmap, all workers;
// - encode_<format>: the pixels written to the file, no tags;
// - save_<format>: the whole save as the program calls it: the pixels, then
//   orientation 1 and the new size through ExifTool. The tag write is the
//   difference to encode_<format>.
// A summary at the end gives each stage's share of the whole save.

#include "bench_support.h"
#include "photo_source.h"
#include "preview_pass.h"
#include "quiet_stdout.h"
#include "save_graded_image.h"
#include "six_point_look.h"

#include "kv/exiftool.h"
#include "kv/icc_profile.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int source_width = 6000;
constexpr int source_height = 4000;

std::map<std::string, double>& results() {
    static std::map<std::string, double> r;
    return r;
}

struct fixture {
    std::vector<unsigned char> source = photo_source_bgra(source_width, source_height);
    six_point_look look{false};
    lut16 lut;
    // The loaded image as the window holds it: its size and profile (the pass
    // reads the same pixels from source).
    kv::image_unified<kv::image_freeimage> loaded{source_width, source_height, false};
    graded_target target;
    QTemporaryDir dir;

    fixture() {
        compose();
        void* adobe = kv::load_adobe_rgb_profile();
        loaded.image.set_icc_profile(adobe);
        cmsCloseProfile(adobe);
        target = make_graded_target(loaded.image);
        pass();
    }

    void compose() { look.compose(lut, true); }

    void pass() {
        preview_inputs in;
        in.source = {source.data(), source_width, source_height, 4, int64_t(source_width) * 4};
        in.x0 = 0, in.y0 = 0, in.x2 = source_width - 1, in.y2 = source_height - 1;
        in.lut = &lut;
        run_preview_pass(in, target.view, true);
    }
};

fixture& shared() {
    static fixture f;
    return f;
}

void record(benchmark::State& state, const std::string& name, double seconds) {
    results()[name] = seconds;
    state.counters["Mpixel/s"] = double(source_width) * source_height / seconds / 1e6;
}

void compose(benchmark::State& state) {
    fixture& f = shared();
    record(state, "compose_lut", timed(state, [&] { f.compose(); }));
}

void final_pass(benchmark::State& state) {
    fixture& f = shared();
    set_pass_workers(hardware_workers());
    record(state, "final_pass", timed(state, [&] {
               f.pass();
               benchmark::ClobberMemory();
           }));
}

void new_bitmap(benchmark::State& state) {
    fixture& f = shared();
    record(state, "new_bitmap", timed(state, [&] {
               graded_target t = make_graded_target(f.loaded.image);
               benchmark::DoNotOptimize(t.view.image.constBits());
           }));
}

void write(benchmark::State& state, const char* format, bool with_tags) {
    fixture& f = shared();
    const QString path = f.dir.filePath(QString("graded.") + format);
    const int quality = save_quality(path, 95);
    bool ok = true;
    const double s = timed(state, [&] {
        quiet_stdout quiet;
        ok = ok && (with_tags ? save_graded_image(f.target.image, path, quality)
                              : f.target.image.save(path, std::string(), quality, kv::save_libraries::freeimage, true,
                                                    true, true));
    });
    if (!ok) state.SkipWithError("the save failed");
    record(state, std::string(with_tags ? "save_" : "encode_") + format, s);
}

void encode_jpg(benchmark::State& state) {
    write(state, "jpg", false);
}
void save_jpg(benchmark::State& state) {
    write(state, "jpg", true);
}
void encode_png(benchmark::State& state) {
    write(state, "png", false);
}
void save_png(benchmark::State& state) {
    write(state, "png", true);
}

void print_summary() {
    auto& r = results();
    const double lut = r["compose_lut"], pass = r["final_pass"], convert = r["new_bitmap"];
    std::printf("\nSaving a %d x %d image (ms), %d workers for the pass:\n", source_width, source_height,
                hardware_workers());
    std::printf("%-8s %10s %12s %10s %10s %10s %10s %14s\n", "format", "calc_lut", "new_bitmap", "pass", "encode",
                "tag write", "total", "lut+pass share");
    for (const char* format : {"jpg", "png"}) {
        const double encode = r[std::string("encode_") + format], save = r[std::string("save_") + format];
        const double total = lut + pass + convert + save;
        std::printf("%-8s %10.2f %12.2f %10.2f %10.2f %10.2f %10.2f %13.1f%%\n", format, lut * 1e3, convert * 1e3,
                    pass * 1e3, encode * 1e3, (save - encode) * 1e3, total * 1e3, 100.0 * (lut + pass) / total);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The cone item is a graphics item: it needs a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("compose_lut", compose)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("final_pass", final_pass)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("new_bitmap", new_bitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (auto [name, fn] : {std::pair{"encode_jpg", encode_jpg}, std::pair{"save_jpg", save_jpg},
                            std::pair{"encode_png", encode_png}, std::pair{"save_png", save_png}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    kv::exiftool::shutdown();
    return 0;
}
