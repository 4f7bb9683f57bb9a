// Speed of the image geometry operations on a photograph, against the
// libraries a user might reach for instead.
//
// On a 6000 x 4000 photo-like source (opaque BGRA, and its 1-byte grey):
// - scaled_bilinear to 3000 x 2000, 1920 x 1280 (reductions) and
//   9000 x 6000 (enlargement);
// - rotated by 7.5 degrees, nearest and bilinear, with the AVX2 kernels
//   and with the SSE2 kernels forced;
// - on the BGRA image: a closed 100-point path on an ellipse across it
//   (width 12, hardness 0.5) and a filled 1000-vertex star polygon.
// References on the same pixels (ARGB32_Premultiplied for Qt; the source is
// opaque, so the values are equal): QImage::scaled with smooth
// transformation, a QPainter with SmoothPixmapTransform drawing the source
// rotated about its centre, FreeImage_Rescale (bilinear; box for
// reductions) and FreeImage_Rotate, QPainter::drawPolyline with an
// antialiased 12-pixel pen and drawPolygon with the odd-even rule; OpenCV's
// resize and warpAffine (edge pixels repeated) when CMake found it.
// Worker argument 0 means all hardware threads; Qt's pool and OpenCV get the
// same count, FreeImage and the drawing run on one thread. All workers run
// first: a rectangle pass keeps the pool its first call built, and later
// calls with fewer stripes use part of it. Mpixel/s count the result's
// pixels. A summary with the ratios is printed at the end.
//
// glibc gives blocks above its mapping threshold back to the system at every
// free, so each call would pay the first touch of every page of its result
// (costly on a virtual machine, and the same for every library); the
// benchmark keeps such blocks in the heap, so that the figures show the
// operations' own work. The figures are of the fastest call of a run, the
// best estimate of the work on a machine shared with other jobs.

#include "bench_support.h"
#include "photo_source.h"
#include "quiet_stdout.h"

#include "kv/draw.h"
#include "kv/global_storage.h"
#include "kv/image_unified.h"
#include "kv/simd.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QThreadPool>

#ifdef HUVOLA_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Rotation, both drawing benchmarks and the summary all count 6000 * 4000 = 24,000,000 result
// pixels from these two constants.
constexpr int source_width = 6000;
constexpr int source_height = 4000;
// Degrees. The same value goes to the kv rotation, QPainter::rotate and FreeImage_Rotate, and
// negated to OpenCV.
constexpr float angle = 7.5f;
using bgra_image = kv::image_unified<kv::image_simple<4, unsigned char>>;
using grey_image = kv::image_unified<kv::image_simple<1, unsigned char>>;

struct size2 {
    int w, h;
};
// Every target has the source's 3:2 shape. The first two are reductions and the last an
// enlargement, which decides the FreeImage and OpenCV filters further down.
const size2 targets[] = {{3000, 2000}, {1920, 1280}, {9000, 6000}};

// These settings are process-wide and persist into whatever benchmark runs next, so each
// multi-threaded benchmark calls this before measuring. That way our pass, Qt's global pool and
// OpenCV all get the same count.
void set_workers(int n) {
    set_pass_workers(n);
    QThreadPool::globalInstance()->setMaxThreadCount(n);
#ifdef HUVOLA_HAVE_OPENCV
    cv::setNumThreads(n);
#endif
}

// Holds the one source in each library's own form, plus the point lists for the two drawing
// benchmarks. It is built once through shared().
struct fixture {
    bgra_image bgra;
    grey_image grey;
    QImage qt;
    FIBITMAP* fi = nullptr;
#ifdef HUVOLA_HAVE_OPENCV
    cv::Mat cv_bgra;
#endif
    std::vector<kv::point_2d> ellipse, star;

    fixture() : bgra(source_width, source_height, false), grey(source_width, source_height, false) {
        // The buffer is width * height * 4 bytes in BGRA order. The single memcpy that follows
        // relies on the kv image's rows being packed back to back.
        const std::vector<unsigned char> pixels = photo_source_bgra(source_width, source_height);
        std::memcpy(bgra.image.data(), pixels.data(), pixels.size());
        // Grey is the truncated mean of B, G and R, with alpha ignored; for example (30 + 60 + 91)
        // / 3 = 181 / 3 = 60.
        for (std::size_t i = 0; i < std::size_t(source_width) * source_height; ++i)
            grey.image.data()[i] =
                static_cast<unsigned char>((pixels[4 * i] + pixels[4 * i + 1] + pixels[4 * i + 2]) / 3);
        // Qt and FreeImage are filled scanline by scanline through their own row accessors, so
        // each library's row stride and row order are respected.
        qt = QImage(source_width, source_height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source_height; ++y)
            std::memcpy(qt.scanLine(y), pixels.data() + std::size_t(y) * source_width * 4,
                        std::size_t(source_width) * 4);
        // FreeImage is initialised before its first allocation; FALSE asks it to load all plugins,
        // not only local ones.
        FreeImage_Initialise(FALSE);
        fi = FreeImage_Allocate(source_width, source_height, 32);
        for (int y = 0; y < source_height; ++y)
            std::memcpy(FreeImage_GetScanLine(fi, y), pixels.data() + std::size_t(y) * source_width * 4,
                        std::size_t(source_width) * 4);
#ifdef HUVOLA_HAVE_OPENCV
        // A freshly allocated CV_8UC4 Mat is continuous, which is what lets one memcpy fill it.
        cv_bgra = cv::Mat(source_height, source_width, CV_8UC4);
        std::memcpy(cv_bgra.data, pixels.data(), pixels.size());
#endif
        // The ellipse is centred on the image, (3000, 2000), with radii 2800 and 1800, so it stays
        // 200 pixels inside every edge. For example, i = 0 gives (5800, 2000) and i = 25 gives
        // (3000, 3800). The first point is not repeated at the end.
        for (int i = 0; i < 100; ++i) {
            const double a = 2.0 * M_PI * i / 100;
            ellipse.push_back(
                {int(std::lround(3000 + 2800 * std::cos(a))), int(std::lround(2000 + 1800 * std::sin(a)))});
        }
        // The radius alternates between 1900 for even i and 900 for odd i, giving 500 spikes. For
        // example, i = 0 gives (4900, 2000). The y values stay between 100 and 3900, inside the
        // image.
        for (int i = 0; i < 1000; ++i) {
            const double a = 2.0 * M_PI * i / 1000;
            const double r = i % 2 ? 900 : 1900;
            star.push_back({int(std::lround(3000 + r * std::cos(a))), int(std::lround(2000 + r * std::sin(a)))});
        }
    }
};

// The function-local static is built on the first call from a benchmark body, before that
// benchmark's measure(). Its conversions of the 24-megapixel source are therefore never timed.
fixture& shared() {
    static fixture f;
    return f;
}

// The fastest call's seconds, by name and worker count, for the summary.
std::map<std::string, std::map<int, double>>& results() {
    static std::map<std::string, std::map<int, double>> r;
    return r;
}

// The body runs once untimed, then timed() runs it repeatedly and writes the seconds into s.
// Mpixel/s is result_pixels / s / 1e6; for example, 6,000,000 pixels in 0.004 s gives 1500.
template <typename F>
void measure(benchmark::State& state, const std::string& name, int workers, int64_t result_pixels, F body) {
    // One call first, untimed: the heap grows to its size once.
    body();
    double s = 0.0;
    timed(
        state,
        [&] {
            body();
            // Keeps the compiler from dropping or merging the body's writes to memory. This
            // matters for the drawing bodies, whose canvases are never read afterwards.
            benchmark::ClobberMemory();
        },
        &s);
    // Keyed by benchmark name and worker count. A later run with the same pair overwrites the
    // entry, and print_summary looks results up by these exact strings.
    results()[name][workers] = s;
    state.counters["Mpixel/s"] = double(result_pixels) / s / 1e6;
    state.counters["workers"] = workers;
}

// For example, {3000, 2000} gives "3000x2000". Registration and the summary both build names with
// this function, so the two must agree.
std::string size_name(const size2& t) {
    return std::to_string(t.w) + "x" + std::to_string(t.h);
}

// ------------------------------------------------------------ ours

void register_ours() {
    // For each target, one BGRA and one grey benchmark are registered. Each lambda captures name,
    // t and grey by value because it runs long after this loop has finished.
    for (const size2& t : targets) {
        for (bool grey : {false, true}) {
            const std::string name = std::string("scaled_bilinear ") + (grey ? "grey " : "bgra ") + size_name(t);
            benchmark::RegisterBenchmark(name.c_str(),
                                         [name, t, grey](benchmark::State& state) {
                                             fixture& f = shared();
                                             const int workers = workers_of(state.range(0));
                                             set_workers(workers);
                                             quiet_stdout quiet;
                                             measure(state, name, workers, int64_t(t.w) * t.h, [&] {
                                                 if (grey)
                                                     benchmark::DoNotOptimize(f.grey.scaled_bilinear(t.w, t.h));
                                                 else
                                                     benchmark::DoNotOptimize(f.bgra.scaled_bilinear(t.w, t.h));
                                             });
                                         })
                ->ArgName("workers")
                ->ArgsProduct({{0, 2, 1}})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    for (bool grey : {false, true})
        for (bool bilinear : {false, true})
            for (bool sse2 : {false, true}) {
                if (!sse2 && !kv::use_avx2()) continue;
                const std::string name = std::string("rotated ") + (grey ? "grey " : "bgra ") +
                                         (bilinear ? "bilinear " : "nearest ") + (sse2 ? "sse2" : "avx2");
                benchmark::RegisterBenchmark(
                    name.c_str(),
                    [name, grey, bilinear, sse2](benchmark::State& state) {
                        fixture& f = shared();
                        const int workers = workers_of(state.range(0));
                        set_workers(workers);
                        kv::choose_kernels(sse2 ? kv::kernel_choice::sse2 : kv::kernel_choice::best);
                        quiet_stdout quiet;
                        measure(state, name, workers, int64_t(source_width) * source_height, [&] {
                            if (grey)
                                benchmark::DoNotOptimize(f.grey.rotated(angle, bilinear));
                            else
                                benchmark::DoNotOptimize(f.bgra.rotated(angle, bilinear));
                        });
                        kv::choose_kernels(kv::kernel_choice::best);
                    })
                    ->ArgName("workers")
                    ->ArgsProduct({{0, 2, 1}})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
    // Each call draws onto the same canvas, over the strokes of earlier calls. The result is
    // recorded under 1 worker because no worker count is set here.
    benchmark::RegisterBenchmark(
        "draw_path",
        [](benchmark::State& state) {
            fixture& f = shared();
            bgra_image canvas = f.bgra;
            measure(state, "draw_path", 1, int64_t(source_width) * source_height, [&] {
                canvas.draw_path(f.ellipse, kv::pixel<4, unsigned char>{{255, 255, 255, 255}}, 12.0f, 0.5f, true);
            });
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Read in the image's BGRA byte order, {0, 160, 200, 255} is the same colour as QColor(200,
    // 160, 0) in qt_polygon.
    benchmark::RegisterBenchmark("draw_polygon",
                                 [](benchmark::State& state) {
                                     fixture& f = shared();
                                     bgra_image canvas = f.bgra;
                                     measure(state, "draw_polygon", 1, int64_t(source_width) * source_height, [&] {
                                         benchmark::DoNotOptimize(canvas.draw_polygon(
                                             f.star, kv::pixel<4, unsigned char>{{0, 160, 200, 255}}, false));
                                     });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// ------------------------------------------------------- references

void register_references() {
    for (const size2& t : targets) {
        const std::string qt_name = "qt_scaled " + size_name(t);
        benchmark::RegisterBenchmark(
            qt_name.c_str(),
            [qt_name, t](benchmark::State& state) {
                fixture& f = shared();
                const int workers = workers_of(state.range(0));
                set_workers(workers);
                measure(state, qt_name, workers, int64_t(t.w) * t.h, [&] {
                    // All targets keep the source's aspect ratio, so IgnoreAspectRatio only makes
                    // sure the exact requested size comes back.
                    benchmark::DoNotOptimize(f.qt.scaled(t.w, t.h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                });
            })
            ->ArgName("workers")
            ->ArgsProduct({{0, 2, 1}})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();

        // This is true for 3000x2000 and 1920x1280 and false for 9000x6000. It picks box or area
        // filtering for reductions and bilinear for the enlargement, in both FreeImage and OpenCV.
        const bool reduce = t.w <= source_width && t.h <= source_height;
        const std::string fi_name = "freeimage_rescale " + size_name(t);
        benchmark::RegisterBenchmark(fi_name.c_str(),
                                     [fi_name, t, reduce](benchmark::State& state) {
                                         fixture& f = shared();
                                         // Recorded under 1 worker only. The result is freed
                                         // inside each call, so its block returns to the heap
                                         // before the next call.
                                         measure(state, fi_name, 1, int64_t(t.w) * t.h, [&] {
                                             FIBITMAP* out = FreeImage_Rescale(f.fi, t.w, t.h,
                                                                               reduce ? FILTER_BOX : FILTER_BILINEAR);
                                             FreeImage_Unload(out);
                                         });
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#ifdef HUVOLA_HAVE_OPENCV
        const std::string cv_name = "opencv_resize " + size_name(t);
        benchmark::RegisterBenchmark(cv_name.c_str(),
                                     [cv_name, t, reduce](benchmark::State& state) {
                                         fixture& f = shared();
                                         const int workers = workers_of(state.range(0));
                                         set_workers(workers);
                                         // Declared outside the body, so cv::resize reuses this
                                         // buffer after the first, untimed call; a Mat is only
                                         // reallocated when its size or type changes.
                                         cv::Mat out;
                                         measure(state, cv_name, workers, int64_t(t.w) * t.h, [&] {
                                             cv::resize(f.cv_bgra, out, cv::Size(t.w, t.h), 0, 0,
                                                        reduce ? cv::INTER_AREA : cv::INTER_LINEAR);
                                         });
                                     })
            ->ArgName("workers")
            ->ArgsProduct({{0, 2, 1}})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#endif
    }

    benchmark::RegisterBenchmark("qt_rotated bilinear",
                                 [](benchmark::State& state) {
                                     fixture& f = shared();
                                     const int workers = workers_of(state.range(0));
                                     set_workers(workers);
                                     // The target is allocated once and painted over on every
                                     // call. A new QPainter is made per call and ends painting
                                     // when it is destroyed at the end of the body, so that cost
                                     // is inside the timing.
                                     QImage out(source_width, source_height, QImage::Format_ARGB32_Premultiplied);
                                     measure(state, "qt_rotated bilinear", workers,
                                             int64_t(source_width) * source_height, [&] {
                                                 QPainter p(&out);
                                                 p.setRenderHint(QPainter::SmoothPixmapTransform);
                                                 // Translate, rotate, then translate back: together
                                                 // they turn the drawing about the point (3000,
                                                 // 2000), clockwise for positive angles in Qt's
                                                 // y-down coordinates.
                                                 p.translate(source_width / 2.0, source_height / 2.0);
                                                 p.rotate(angle);
                                                 p.translate(-source_width / 2.0, -source_height / 2.0);
                                                 p.drawImage(0, 0, f.qt);
                                             });
                                 })
        ->ArgName("workers")
        ->ArgsProduct({{0, 2, 1}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Runs on one thread with a nullptr background colour. The result is freed in each call.
    benchmark::RegisterBenchmark("freeimage_rotate",
                                 [](benchmark::State& state) {
                                     fixture& f = shared();
                                     measure(state, "freeimage_rotate", 1, int64_t(source_width) * source_height, [&] {
                                         FIBITMAP* out = FreeImage_Rotate(f.fi, angle, nullptr);
                                         FreeImage_Unload(out);
                                     });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
#ifdef HUVOLA_HAVE_OPENCV
    for (bool bilinear : {false, true}) {
        const std::string name = std::string("opencv_warp_affine ") + (bilinear ? "bilinear" : "nearest");
        benchmark::RegisterBenchmark(
            name.c_str(),
            [name, bilinear](benchmark::State& state) {
                fixture& f = shared();
                const int workers = workers_of(state.range(0));
                set_workers(workers);
                cv::Mat out;
                // OpenCV turns counter-clockwise for positive angles.
                const cv::Mat m =
                    cv::getRotationMatrix2D(cv::Point2f(source_width / 2.0f, source_height / 2.0f), -angle, 1.0);
                // The matrix is built once, outside the timing, so only warpAffine is measured.
                measure(state, name, workers, int64_t(source_width) * source_height, [&] {
                    cv::warpAffine(f.cv_bgra, out, m, f.cv_bgra.size(), bilinear ? cv::INTER_LINEAR : cv::INTER_NEAREST,
                                   cv::BORDER_REPLICATE);
                });
            })
            ->ArgName("workers")
            ->ArgsProduct({{0, 2, 1}})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
#endif
    benchmark::RegisterBenchmark("qt_polyline",
                                 [](benchmark::State& state) {
                                     fixture& f = shared();
                                     // QImage::copy() is a deep copy, so drawing never touches
                                     // f.qt; the strokes build up on this canvas across calls.
                                     QImage canvas = f.qt.copy();
                                     QPolygon line;
                                     for (const kv::point_2d& p : f.ellipse) line << QPoint(p.x, p.y);
                                     // drawPolyline does not close the ring, so the first point is
                                     // appended again to match the closed kv path.
                                     line << line.front();
                                     measure(state, "qt_polyline", 1, int64_t(source_width) * source_height, [&] {
                                         QPainter p(&canvas);
                                         p.setRenderHint(QPainter::Antialiasing);
                                         p.setPen(QPen(Qt::white, 12));
                                         p.drawPolyline(line);
                                     });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("qt_polygon",
                                 [](benchmark::State& state) {
                                     fixture& f = shared();
                                     QImage canvas = f.qt.copy();
                                     QPolygon polygon;
                                     for (const kv::point_2d& p : f.star) polygon << QPoint(p.x, p.y);
                                     measure(state, "qt_polygon", 1, int64_t(source_width) * source_height, [&] {
                                         QPainter p(&canvas);
                                         p.setPen(Qt::NoPen);
                                         // Solid fill with no outline, using the same colour as
                                         // the kv polygon.
                                         p.setBrush(QColor(200, 160, 0));
                                         p.drawPolygon(polygon, Qt::OddEvenFill);
                                     });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// ---------------------------------------------------------- summary

double get(const std::string& name, int workers) {
    // Returns -1 when the name or worker count was never run, for example with OpenCV absent, with
    // AVX2 skipped, or with the benchmark filtered out. cell() and ratio() print "-" for any value
    // that is not positive.
    const auto it = results().find(name);
    if (it == results().end()) return -1.0;
    const auto jt = it->second.find(workers);
    return jt == it->second.end() ? -1.0 : jt->second;
}

// For example, 0.0125 s for 6,000,000 pixels prints "    12.5 ms   480.0".
std::string cell(double seconds, int64_t pixels) {
    char buf[48] = "-";
    if (seconds > 0) std::snprintf(buf, sizeof buf, "%8.1f ms %7.1f", seconds * 1e3, double(pixels) / seconds / 1e6);
    return buf;
}

// For example, 0.030 and 0.010 give "3.00", meaning the reference takes three times as long.
std::string ratio(double slower, double faster) {
    char buf[24] = "-";
    if (slower > 0 && faster > 0) std::snprintf(buf, sizeof buf, "%.2f", slower / faster);
    return buf;
}

void print_summary() {
    // Benchmarks are registered with worker arguments 0, 2 and 1. The third entry here only finds
    // results if hardware_workers() equals the count that workers_of(0) recorded. On a machine
    // with one or two threads a row appears twice.
    std::vector<int> counts = {1, 2, hardware_workers()};
    std::printf("\nSummary, %d x %d source (fastest call in ms, Mpixel/s of the result; ratios = their time / ours)\n",
                source_width, source_height);
    for (const size2& t : targets) {
        const int64_t px = int64_t(t.w) * t.h;
        for (int w : counts) {
            const double ours = get("scaled_bilinear bgra " + size_name(t), w);
            const double grey = get("scaled_bilinear grey " + size_name(t), w);
            const double qt = get("qt_scaled " + size_name(t), w);
            // FreeImage only ever runs with 1 worker, so every worker row repeats its single
            // figure.
            const double fi = get("freeimage_rescale " + size_name(t), 1);
            const double cv = get("opencv_resize " + size_name(t), w);
            std::printf(
                "scale to %-10s %2d workers: bgra %s, grey %s | qt %s (x%s) | freeimage %s (x%s) | opencv %s (x%s)\n",
                size_name(t).c_str(), w, cell(ours, px).c_str(), cell(grey, px).c_str(), cell(qt, px).c_str(),
                ratio(qt, ours).c_str(), cell(fi, px).c_str(), ratio(fi, ours).c_str(), cell(cv, px).c_str(),
                ratio(cv, ours).c_str());
        }
    }
    const int64_t px = int64_t(source_width) * source_height;
    // Grey rows have no references. Qt appears only in the BGRA bilinear rows, and FreeImage's
    // single rotation figure sits in both BGRA modes.
    for (const char* kind : {"bgra", "grey"})
        for (const char* mode : {"nearest", "bilinear"})
            for (int w : counts) {
                const std::string base = std::string("rotated ") + kind + " " + mode;
                const double avx2 = get(base + " avx2", w), sse2 = get(base + " sse2", w);
                const double qt =
                    std::string(mode) == "bilinear" && std::string(kind) == "bgra" ? get("qt_rotated bilinear", w) : -1;
                const double fi = std::string(kind) == "bgra" ? get("freeimage_rotate", 1) : -1;
                const double cv = std::string(kind) == "bgra" ? get(std::string("opencv_warp_affine ") + mode, w) : -1;
                // Reference ratios are taken against AVX2 when it ran and against SSE2 otherwise.
                std::printf(
                    "rotate %s %-8s %2d workers: avx2 %s, sse2 %s (sse2/avx2 %s) | qt %s (x%s) | freeimage %s (x%s) | "
                    "opencv %s (x%s)\n",
                    kind, mode, w, cell(avx2, px).c_str(), cell(sse2, px).c_str(), ratio(sse2, avx2).c_str(),
                    cell(qt, px).c_str(), ratio(qt, avx2 > 0 ? avx2 : sse2).c_str(), cell(fi, px).c_str(),
                    ratio(fi, avx2 > 0 ? avx2 : sse2).c_str(), cell(cv, px).c_str(),
                    ratio(cv, avx2 > 0 ? avx2 : sse2).c_str());
            }
    // Both drawing results are stored under 1 worker, so they are looked up with 1.
    std::printf("path (100 points, width 12): %.2f ms, QPainter polyline %.2f ms (x%s)\n", get("draw_path", 1) * 1e3,
                get("qt_polyline", 1) * 1e3, ratio(get("qt_polyline", 1), get("draw_path", 1)).c_str());
    std::printf("polygon (1000 vertices): %.2f ms, QPainter %.2f ms (x%s)\n", get("draw_polygon", 1) * 1e3,
                get("qt_polygon", 1) * 1e3, ratio(get("qt_polygon", 1), get("draw_polygon", 1)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Qt must not need a display for QImage and QPainter. The variable is set before the fixture's
    // first Qt object exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Raises glibc's mapping threshold to 1 GiB, well above the largest result of 9000 * 6000 * 4
    // = 216,000,000 bytes. A trim threshold of -1 disables trimming. Both calls must come before
    // any large allocation.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    // Removes the library's own flags from argv. Any flag it does not recognise ends the program
    // with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifndef HUVOLA_HAVE_OPENCV
    std::printf("OpenCV was not found when this was built: the comparison with it is left out.\n");
#endif
    if (!kv::use_avx2()) std::printf("No AVX2 here: only the SSE2 kernels run.\n");
    register_ours();
    register_references();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed only after every benchmark has filled results().
    print_summary();
    // If no benchmark ran, for example because a filter matched nothing, shared() builds the
    // fixture here just to free it.
    FreeImage_Unload(shared().fi);
    return 0;
}
