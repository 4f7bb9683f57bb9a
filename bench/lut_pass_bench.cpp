// Speed of the look's LUT on a photograph: the pass that every slider move
// and every save waits for.
//
// On a 6000 x 4000 BGRA source (smooth colour fields with grain, as a photo
// has them) and a composed look:
// - final_pass: the saved image (one to one, no hatching, no display LUT);
// - preview_pass: the same with the display LUT;
// - table_fixed_bands: the kernels on the blue-step table as the pass uses
//   them, but over one fixed band of rows per worker (the pass's split
//   before the workers took rows in chunks on demand);
// - direct_kernels: the vector kernels without the blue-step table (the
//   pass as it was before the table), split over the same threads;
// - memory_copy: the same bytes copied from the source to the destination,
//   split over the same threads: the floor any pass over them meets;
// - scalar_reference: a plain scalar loop of the same interpolation (the
//   one-pixel lookup per pixel), split over the same threads;
// - ffmpeg_lut3d: ffmpeg's lut3d filter (trilinear) on the same raw frame and
//   the same LUT as a .cube file, with as many filter threads, when ffmpeg is
//   installed. ffmpeg is run twice with 1 and 1 + k frames, and the same
//   again with the null filter, so its start, reading and output cost drop
//   out: what is left is the filter's own time per frame;
// - pass_overhead: a pass over 16 x 16 pixels, the fixed cost of a call;
// - steps_table: building the blue-step table for the look's LUT (once per
//   large pass, on the calling thread);
// - compose_lut and preview_update_1080p: the look's composition with every
//   control active, and composition plus a preview pass over 1920 x 1080
//   visible pixels (zoomed out from the source), all workers.
// Worker argument 0 means all hardware threads. A summary with the ratios is
// printed at the end; the ratios are taken from the fastest call of each
// row, on a shared machine the best estimate of the work itself (ffmpeg's
// filter time is a difference of whole runs and has no fastest call).

#include "bench_support.h"
#include "photo_source.h"
#include "preview_pass.h"
#include "six_point_look.h"

#include "kv/global_storage.h"
#include "kv/image_threaded_process.h"
#include "kv/lut_lookup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int source_width = 6000;
constexpr int source_height = 4000;
using destination = kv::image_unified<kv::image_crossbreed>;
using iterator = kv::unified_pixel_iterator<kv::image_crossbreed>;

void set_workers(int n) {
    set_pass_workers(n);
}

// Seconds per call (mean and fastest), by name and worker count, for the
// summary.
struct seconds {
    double mean = -1.0, fastest = -1.0;
};
std::map<std::string, std::map<int, seconds>>& results() {
    static std::map<std::string, std::map<int, seconds>> r;
    return r;
}

struct fixture {
    std::vector<unsigned char> source;
    std::unique_ptr<uint32_t[]> display;
    six_point_look look{true};
    lut16 lut;

    fixture() {
        make_source();
        make_display();
        compose();
    }

    void make_source() { source = photo_source_bgra(source_width, source_height); }

    // A display that lifts the shadows a little, channel by channel.
    void make_display() {
        display.reset(new uint32_t[1u << 24]);
        uint32_t curve[256];
        for (int v = 0; v < 256; ++v) curve[v] = uint32_t(std::lround(255.0 * std::pow(v / 255.0, 0.9)));
        for (uint32_t i = 0; i < (1u << 24); ++i)
            display[i] = 0xFF000000u | curve[(i >> 16) & 255] << 16 | curve[(i >> 8) & 255] << 8 | curve[i & 255];
    }

    void compose() { look.compose(lut, false); }

    preview_inputs inputs(bool with_display) const {
        preview_inputs in;
        in.source = {source.data(), source_width, source_height, 4, int64_t(source_width) * 4};
        in.x0 = 0, in.y0 = 0, in.x2 = source_width - 1, in.y2 = source_height - 1;
        in.lut = &lut;
        in.display_lut = with_display ? display.get() : nullptr;
        return in;
    }
};

fixture& shared() {
    static fixture f;
    return f;
}

void record(benchmark::State& state, const std::string& name, int workers, double seconds_per_call, int64_t pixels,
            double fastest = -1.0) {
    results()[name][workers] = {seconds_per_call, fastest > 0 ? fastest : seconds_per_call};
    state.counters["Mpixel/s"] = double(pixels) / seconds_per_call / 1e6;
    state.counters["workers"] = workers;
    if (fastest > 0) state.counters["fastest_ms"] = fastest * 1e3;
}

void pass_benchmark(benchmark::State& state, const std::string& name, bool final, bool display) {
    fixture& f = shared();
    const int workers = workers_of(state.range(0));
    set_workers(workers);
    destination d(source_width, source_height, true);
    const preview_inputs in = f.inputs(display);
    double fastest = 0.0;
    const double s = timed(
        state,
        [&] {
            run_preview_pass(in, d, final);
            benchmark::ClobberMemory();
        },
        &fastest);
    record(state, name, workers, s, int64_t(source_width) * source_height, fastest);
}

void final_pass(benchmark::State& state) {
    pass_benchmark(state, "final_pass", true, false);
}
void preview_pass(benchmark::State& state) {
    pass_benchmark(state, "preview_pass", false, true);
}

// A band at a time, over the same threads as the pass, one fixed band per
// worker; before() runs first in each timed call.
template <typename F, typename Before = void (*)()>
void banded(
    benchmark::State& state, const std::string& name, F band, Before before = [] {}) {
    fixture& f = shared();
    const int workers = workers_of(state.range(0));
    set_workers(workers);
    destination d(source_width, source_height, true);
    const unsigned char* src = f.source.data();
    double fastest = 0.0;
    const double s = timed(
        state,
        [&] {
            before();
            kv::image_threaded_process<kv::image_crossbreed>(
                d, [&](destination&, iterator b, iterator e, std::size_t offset) {
                    band(src + offset, b.current, std::size_t(e.current - b.current) / 4);
                });
            benchmark::ClobberMemory();
        },
        &fastest);
    record(state, name, workers, s, int64_t(source_width) * source_height, fastest);
}

void direct_kernels(benchmark::State& state) {
    const lut16& lut = shared().lut;
    banded(state, "direct_kernels", [&lut](const unsigned char* in, unsigned char* out, std::size_t n) {
        kv::lut_apply_bgra8(lut, in, out, n);
    });
}

// The table is built inside the timed call, as the pass builds it.
void table_fixed_bands(benchmark::State& state) {
    const lut16& lut = shared().lut;
    std::unique_ptr<kv::lut_bgra8_steps> steps;
    banded(
        state, "table_fixed_bands",
        [&steps](const unsigned char* in, unsigned char* out, std::size_t n) { steps->apply(in, out, n); },
        [&lut, &steps] { steps = std::make_unique<kv::lut_bgra8_steps>(lut); });
}

void memory_copy(benchmark::State& state) {
    banded(state, "memory_copy",
           [](const unsigned char* in, unsigned char* out, std::size_t n) { std::memcpy(out, in, n * 4); });
}

// The interpolation as plainly as it is stated: one lookup per pixel.
void scalar_reference(benchmark::State& state) {
    fixture& f = shared();
    const int workers = workers_of(state.range(0));
    set_workers(workers);
    destination d(source_width, source_height, true);
    const unsigned char* src = f.source.data();
    const lut16& lut = f.lut;
    double fastest = 0.0;
    const double s = timed(
        state,
        [&] {
            kv::image_threaded_process<kv::image_crossbreed>(
                d, [&](destination&, iterator b, iterator e, std::size_t offset) {
                    const unsigned char* in = src + offset;
                    for (unsigned char* out = b.current; out < e.current; out += 4, in += 4) {
                        const auto n = lut.lookup_16bit(in[2] * 257, in[1] * 257, in[0] * 257);
                        out[0] = static_cast<unsigned char>(n.b / 257);
                        out[1] = static_cast<unsigned char>(n.g / 257);
                        out[2] = static_cast<unsigned char>(n.r / 257);
                        out[3] = in[3];
                    }
                });
            benchmark::ClobberMemory();
        },
        &fastest);
    record(state, "scalar_reference", workers, s, int64_t(source_width) * source_height, fastest);
}

// ffmpeg's files: the raw frame and the LUT as a 17-point .cube (red
// fastest, values 0..1).
struct ffmpeg_files {
    QTemporaryDir dir;
    QString raw, cube;
    bool ok = false;

    ffmpeg_files() {
        if (!dir.isValid()) return;
        raw = dir.filePath("frame.bgra");
        cube = dir.filePath("look.cube");
        // The path goes into a filter graph: keep to characters that need no escaping there.
        for (const QChar c : cube)
            if (!(c.isLetterOrNumber() || c == '/' || c == '.' || c == '_' || c == '-')) return;
        const fixture& f = shared();
        QFile r(raw);
        if (!r.open(QIODevice::WriteOnly) ||
            r.write(reinterpret_cast<const char*>(f.source.data()), qint64(f.source.size())) != qint64(f.source.size()))
            return;
        r.close();
        QFile c(cube);
        if (!c.open(QIODevice::WriteOnly | QIODevice::Text)) return;
        std::string text = "LUT_3D_SIZE 17\n";
        char line[96];
        for (int b = 0; b < 17; ++b)
            for (int g = 0; g < 17; ++g)
                for (int r2 = 0; r2 < 17; ++r2) {
                    const auto& n = f.lut[lut16::index(r2, g, b)];
                    std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", n.r / 65535.0, n.g / 65535.0, n.b / 65535.0);
                    text += line;
                }
        ok = c.write(text.data(), qint64(text.size())) == qint64(text.size());
    }
};

QString ffmpeg_program() {
    return QStandardPaths::findExecutable("ffmpeg");
}

// Seconds for one ffmpeg run over 1 + extra frames.
double run_ffmpeg(const ffmpeg_files& files, int threads, int extra, bool lut) {
    const QString n = QString::number(threads);
    const QString filter = lut ? "lut3d=file=" + files.cube + ":interp=trilinear" : QString("null");
    const QStringList args = {"-hide_banner",
                              "-loglevel",
                              "error",
                              "-nostdin",
                              "-threads",
                              n,
                              "-filter_threads",
                              n,
                              "-stream_loop",
                              QString::number(extra),
                              "-f",
                              "rawvideo",
                              "-pix_fmt",
                              "bgra",
                              "-s",
                              QString("%1x%2").arg(source_width).arg(source_height),
                              "-i",
                              files.raw,
                              "-vf",
                              filter,
                              "-f",
                              "null",
                              "-"};
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(ffmpeg_program(), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1.0;
    return double(t.nsecsElapsed()) / 1e9;
}

void ffmpeg_lut3d(benchmark::State& state) {
    static ffmpeg_files files;
    const int workers = workers_of(state.range(0));
    if (!files.ok) {
        state.SkipWithError("could not write ffmpeg's input files");
        return;
    }
    constexpr int extra = 4;
    double per_frame = 0.0, lut_run = 0.0;
    for (auto _ : state) {
        const double l1 = run_ffmpeg(files, workers, 0, true), lk = run_ffmpeg(files, workers, extra, true);
        const double n1 = run_ffmpeg(files, workers, 0, false), nk = run_ffmpeg(files, workers, extra, false);
        if (l1 < 0 || lk < 0 || n1 < 0 || nk < 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        lut_run = (lk - l1) / extra;
        per_frame = ((lk - l1) - (nk - n1)) / extra;
        state.SetIterationTime(per_frame);
    }
    state.counters["with_io_ms"] = lut_run * 1e3;
    record(state, "ffmpeg_lut3d", workers, per_frame, int64_t(source_width) * source_height);
}

void pass_overhead(benchmark::State& state) {
    fixture& f = shared();
    const int workers = workers_of(state.range(0));
    set_workers(workers);
    destination d(16, 16, true);
    const preview_inputs in = f.inputs(false);
    const double s = timed(state, [&] { run_preview_pass(in, d, true); });
    record(state, "pass_overhead", workers, s, 256);
}

void steps_table(benchmark::State& state) {
    const lut16& lut = shared().lut;
    double fastest = 0.0;
    const double s = timed(
        state,
        [&] {
            const kv::lut_bgra8_steps steps(lut);
            benchmark::DoNotOptimize(steps.data());
        },
        &fastest);
    record(state, "steps_table", 1, s, int64_t(256) * 289, fastest);
}

void compose(benchmark::State& state) {
    fixture& f = shared();
    const double s = timed(state, [&] {
        f.compose();
        benchmark::DoNotOptimize(f.lut.data());
    });
    record(state, "compose_lut", 1, s, int64_t(lut16::node_count));
}

// Fit to a 1920 x 1080 view: the source is shown zoomed out by 3.125, every
// view pixel visible.
void preview_update_1080p(benchmark::State& state) {
    fixture& f = shared();
    const int workers = workers_of(state.range(0));
    set_workers(workers);
    destination d(1920, 1080, true);
    preview_inputs in = f.inputs(true);
    in.scale = 3.125f;
    in.offset_y = 300.0f;
    const double s = timed(state, [&] {
        f.compose();
        run_preview_pass(in, d, false);
        benchmark::ClobberMemory();
    });
    record(state, "preview_update_1080p", workers, s, 1920 * 1080);
}

void print_summary() {
    auto& r = results();
    const auto get = [&](const char* name, int w) {
        const auto it = r.find(name);
        if (it == r.end()) return seconds{};
        const auto jt = it->second.find(w);
        return jt == it->second.end() ? seconds{} : jt->second;
    };
    const auto cell = [](double s, int width) {
        char buf[40] = "-";
        if (s > 0) std::snprintf(buf, sizeof buf, "%.1f", s * 1e3);
        return std::string(width - int(std::strlen(buf)), ' ') + buf;
    };
    const auto ratio = [](double a, double b, int width) {
        char buf[24] = "-";
        if (a > 0 && b > 0) std::snprintf(buf, sizeof buf, "%.2f", a / b);
        return std::string(width - int(std::strlen(buf)), ' ') + buf;
    };
    std::vector<int> counts;
    for (const auto& kv : r["final_pass"]) counts.push_back(kv.first);
    const char* rows[][2] = {{"final_pass", "final pass"},
                             {"preview_pass", "preview pass"},
                             {"table_fixed_bands", "table, fixed bands"},
                             {"direct_kernels", "direct kernels"},
                             {"scalar_reference", "scalar reference"},
                             {"memory_copy", "memory copy"},
                             {"ffmpeg_lut3d", "ffmpeg lut3d"}};
    std::printf("\nSummary, %d x %d source: ms per pass, mean / fastest\n%-20s", source_width, source_height,
                "workers");
    for (int w : counts) std::printf("%20d", w);
    std::printf("\n");
    for (const auto& row : rows) {
        std::printf("%-20s", row[1]);
        for (int w : counts)
            std::printf("%10s%10s", cell(get(row[0], w).mean, 10).c_str(), cell(get(row[0], w).fastest, 10).c_str());
        std::printf("\n");
    }
    std::printf("\nRatios of the fastest calls%-13s", "");
    for (int w : counts) std::printf("%10d", w);
    std::printf("\n");
    const auto ratio_row = [&](const char* label, const auto& value) {
        std::printf("%-40s", label);
        for (int w : counts) std::printf("%s", value(w).c_str());
        std::printf("\n");
    };
    const auto fastest = [&](const char* name, int w) { return get(name, w).fastest; };
    ratio_row("final pass / memory copy",
              [&](int w) { return ratio(fastest("final_pass", w), fastest("memory_copy", w), 10); });
    ratio_row("preview pass / memory copy",
              [&](int w) { return ratio(fastest("preview_pass", w), fastest("memory_copy", w), 10); });
    ratio_row("final pass / ffmpeg lut3d",
              [&](int w) { return ratio(fastest("final_pass", w), fastest("ffmpeg_lut3d", w), 10); });
    ratio_row("fixed bands / final pass",
              [&](int w) { return ratio(fastest("table_fixed_bands", w), fastest("final_pass", w), 10); });
    ratio_row("direct kernels / final pass",
              [&](int w) { return ratio(fastest("direct_kernels", w), fastest("final_pass", w), 10); });
    ratio_row("scaling: final pass, 1 worker / this",
              [&](int w) { return ratio(fastest("final_pass", 1), fastest("final_pass", w), 10); });
    ratio_row("scaling: fixed bands, 1 worker / this",
              [&](int w) { return ratio(fastest("table_fixed_bands", 1), fastest("table_fixed_bands", w), 10); });
    ratio_row("scaling: memory copy, 1 worker / this",
              [&](int w) { return ratio(fastest("memory_copy", 1), fastest("memory_copy", w), 10); });
    ratio_row("scaling: ffmpeg, 1 thread / this",
              [&](int w) { return ratio(fastest("ffmpeg_lut3d", 1), fastest("ffmpeg_lut3d", w), 10); });
    std::printf("\n");
    for (const auto& kv : r["pass_overhead"])
        std::printf("fixed cost of a pass, %d workers: %.1f us\n", kv.first, kv.second.mean * 1e6);
    if (get("steps_table", 1).mean > 0)
        std::printf("blue-step table: %.3f ms (fastest %.3f ms)\n", get("steps_table", 1).mean * 1e3,
                    get("steps_table", 1).fastest * 1e3);
    if (get("compose_lut", 1).mean > 0)
        std::printf("composition, every control active: %.3f ms\n", get("compose_lut", 1).mean * 1e3);
    for (const auto& kv : r["preview_update_1080p"])
        std::printf("preview update 1920 x 1080, %d workers: %.2f ms\n", kv.first, kv.second.mean * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    // The cone item is a graphics item: it needs a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const std::vector<int64_t> workers = {1, 2, 0};
    benchmark::RegisterBenchmark("final_pass", final_pass)
        ->ArgName("workers")
        ->ArgsProduct({workers})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("preview_pass", preview_pass)
        ->ArgName("workers")
        ->ArgsProduct({workers})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("table_fixed_bands", table_fixed_bands)
        ->ArgName("workers")
        ->ArgsProduct({workers})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("direct_kernels", direct_kernels)
        ->ArgName("workers")
        ->ArgsProduct({workers})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("memory_copy", memory_copy)
        ->ArgName("workers")
        ->ArgsProduct({workers})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("scalar_reference", scalar_reference)
        ->ArgName("workers")
        ->ArgsProduct({workers})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    if (!ffmpeg_program().isEmpty())
        benchmark::RegisterBenchmark("ffmpeg_lut3d", ffmpeg_lut3d)
            ->ArgName("workers")
            ->ArgsProduct({workers})
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(2);
    else
        std::printf("ffmpeg is not installed: the comparison with its lut3d filter is left out.\n");
    benchmark::RegisterBenchmark("pass_overhead", pass_overhead)
        ->ArgName("workers")
        ->ArgsProduct({{1, 2, 4, 0}})
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("steps_table", steps_table)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("compose_lut", compose)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("preview_update_1080p", preview_update_1080p)
        ->ArgName("workers")
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    return 0;
}
