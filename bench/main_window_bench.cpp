// Speed of the main window on a 6000 x 4000 photograph-like picture, with
// the real window (offscreen, 1350 x 958).
//
// Dragging: one step of the held chroma fader, from the mouse move to the
// end of the image view's paint, at fit and at 100 %, with 1, 2 and all
// workers, and at fit in a 2560 x 1440 window. Stages: the fader's paint up
// to its report, composing the look, the histogram, the view's and the
// navigator's passes, the view's paint; means and medians.
//
// Opening: the window's reaction to a loaded photograph (whole_load: the
// image area's load_image of the decoded picture, then the events), beside
// the library's whole load of the same photograph from a JPEG file
// (library_load) and the two together (open_file: the area's load from the
// file). Stages: the display table over 2^24 colours and the renders the
// reaction made. Beside them the bare preview pass over the view's size and
// the display table alone.
#include "app_resources.h"
#include "bench_support.h"
#include "main_window.h"
#include "photo_source.h"
#include "preview_pass.h"
#include "quiet_stdout.h"

#include "kv/icc_handles.h"
#include "kv/icc_profile.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/gui_resources.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int photo_width = 6000;
constexpr int photo_height = 4000;

double seconds(clock_type::duration d) {
    return std::chrono::duration<double>(d).count();
}

double median_of(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// What the window's named timers reported on standard output: how often a
// name came and the seconds they gave.
struct timer_reports {
    int count = 0;
    double seconds = 0.0;
};

timer_reports reports_of(const std::string& text, const std::string& name) {
    timer_reports r;
    std::istringstream lines(text);
    std::string line;
    const std::string tail = "\t<- " + name;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find(tail);
        if (at == std::string::npos || at + tail.size() != line.size()) continue;
        ++r.count;
        r.seconds += std::strtod(line.c_str(), nullptr);
    }
    return r;
}

struct bench_window {
    std::unique_ptr<MainWindow> window;
    QTemporaryDir folder;
    // The photograph as a JPEG file with an sRGB profile, and as the image
    // area holds it once loaded from there.
    QString jpeg;
    kv::image_unified<kv::image_freeimage> photo;
    // The same in Adobe RGB.
    QString jpeg_adobe;
    kv::image_unified<kv::image_freeimage> photo_adobe;
    clock_type::time_point paint_start, paint_end;
    bool painted = false;

    bench_window() {
        huvola_init_resources();
        kv::init_gui_resources();
        kv::init_toolkit_data();
        write_photo();
        // The window takes std::cout over for its log and gives back the
        // buffer it found when it goes: that must be the real one, not a
        // quiet sink that is gone by then.
        window = std::make_unique<MainWindow>();
        quiet_stdout quiet;
        window->show();
        resize(QSize(1350, 958));
        window->image_area->load_image(photo);
        settle();

        kv::graphics_view* view = window->image_area->view->view;
        auto under = view->paint_under_function;
        view->paint_under_function = [this, under](QPainter& p) {
            paint_start = clock_type::now();
            under(p);
        };
        view->paint_over_function = [this](QPainter&) {
            paint_end = clock_type::now();
            painted = true;
        };
    }

    void write_photo() {
        quiet_stdout quiet;
        const std::vector<unsigned char> bytes = photo_source_bgra(photo_width, photo_height);
        const QImage image(bytes.data(), photo_width, photo_height, photo_width * 4, QImage::Format_ARGB32);
        kv::image_unified<kv::image_freeimage> source(image);
        jpeg = folder.filePath(QStringLiteral("photo.jpg"));
        jpeg_adobe = folder.filePath(QStringLiteral("photo_adobe.jpg"));
        kv::cms_profile_ptr srgb(cmsCreate_sRGBProfile());
        kv::cms_profile_ptr adobe(kv::load_adobe_rgb_profile());
        for (auto [path, profile, loaded] :
             {std::tuple(jpeg, srgb.get(), &photo), std::tuple(jpeg_adobe, adobe.get(), &photo_adobe)}) {
            source.image.set_icc_profile(profile);
            if (!source.save(path, "", 90, kv::save_libraries::freeimage, false, false, true) ||
                !loaded->load(path, false, false, true)) {
                std::fprintf(stderr, "the photograph could not be written and read back\n");
                std::exit(1);
            }
            loaded->image.convert_to_32_bits();
        }
    }

    void resize(QSize size) {
        window->setMinimumSize(0, 0);
        window->resize(size);
        settle();
    }

    static void settle() {
        quiet_stdout quiet;
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

// Made at first use, deleted by main before the application object goes.
std::unique_ptr<bench_window> shared_window;

bench_window& shared() {
    if (!shared_window) shared_window = std::make_unique<bench_window>();
    return *shared_window;
}

enum zoom_choice : int64_t { fit = 0, one_to_one = 1 };

void set_zoom(bench_window& b, int64_t zoom) {
    kv::view_widget* view = b.window->image_area->view;
    if (zoom == fit)
        view->fit_image(true);
    else
        view->set_zoom_level(1.0f);
    b.settle();
}

// One drag step per iteration: a move of the held fader, then the events
// until the view has painted.
void drag_step(benchmark::State& state, QSize window_size) {
    bench_window& b = shared();
    const int workers = workers_of(state.range(0));
    set_pass_workers(workers);
    b.resize(window_size);
    set_zoom(b, state.range(1));
    kv::fader* fader = b.window->fader_chroma;
    // The fader reports from its own paint: it must be in sight.
    b.window->right_panel->ensureWidgetVisible(fader);
    // From the middle, where the handle then is: the press takes the handle,
    // and every move of 40 pixels changes the value, in every run. (A press
    // beside the handle pages the fader on a timer instead of dragging it.)
    fader->set_value(0, false);
    b.settle();
    const QPoint start(fader->width() / 2, fader->height() / 2);
    quiet_stdout quiet;
    {
        QMouseEvent press(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fader, &press);
    }
    static clock_type::time_point reported;
    auto report = fader->value_changed_function;
    fader->value_changed_function = [report](float v) {
        reported = clock_type::now();
        report(v);
    };
    std::vector<double> wholes, to_reports;
    double to_report = 0, reaction = 0;
    int step = 0;
    double calc = 0, histogram = 0, view = 0, navigator = 0, paint = 0;
    for (auto _ : state) {
        // Back and forth, so that every step changes the value.
        const int dx = (step++ % 2 == 0) ? 40 : -40;
        b.painted = false;
        const auto t0 = clock_type::now();
        QMouseEvent move(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fader, &move);
        while (!b.painted && clock_type::now() - t0 < std::chrono::seconds(5))
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!b.painted) {
            state.SkipWithError("the move did not repaint the view");
            break;
        }
        const double whole = seconds(b.paint_end - t0);
        state.SetIterationTime(whole);
        wholes.push_back(whole);
        to_reports.push_back(seconds(reported - t0));
        to_report += seconds(reported - t0);
        reaction += seconds(b.paint_end - reported);
        const auto& s = b.window->last_update_stages;
        calc += seconds(s.calc_lut);
        histogram += seconds(s.histogram);
        view += seconds(s.view);
        navigator += seconds(s.navigator);
        paint += seconds(b.paint_end - b.paint_start);
    }
    {
        QMouseEvent release(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fader, &release);
    }
    fader->value_changed_function = report;
    const double n = double(std::max<std::size_t>(wholes.size(), 1));
    state.counters["calc_lut_ms"] = calc / n * 1e3;
    state.counters["histogram_ms"] = histogram / n * 1e3;
    state.counters["view_ms"] = view / n * 1e3;
    state.counters["navigator_ms"] = navigator / n * 1e3;
    state.counters["paint_ms"] = paint / n * 1e3;
    // The fader's own paint and its 1 ms report timer, Qt's paint pacing
    // included; then from the report to the end of the view's paint.
    state.counters["fader_ms"] = to_report / n * 1e3;
    state.counters["reaction_ms"] = reaction / n * 1e3;
    // The work itself: the stages and the view's paint.
    state.counters["work_ms"] = (calc + histogram + view + navigator + paint) / n * 1e3;
    // What the targets are stated in: the median step, and the median time
    // before the fader reports.
    state.counters["median_ms"] = median_of(wholes) * 1e3;
    state.counters["fader_median_ms"] = median_of(to_reports) * 1e3;
}

void drag_step_window(benchmark::State& state) {
    drag_step(state, QSize(1350, 958));
}
void drag_step_large(benchmark::State& state) {
    drag_step(state, QSize(2560, 1440));
}

// The preview pass alone over the view's size, as the view renders it.
void bare_pass(benchmark::State& state) {
    bench_window& b = shared();
    set_pass_workers(workers_of(state.range(0)));
    b.resize(QSize(1350, 958));
    set_zoom(b, state.range(1));
    kv::view_widget* view = b.window->image_area->view;
    const QSize size = view->size();
    const QPointF tl = view->view->mapToScene(QPoint(0, 0));
    const QPointF br = view->view->mapToScene(QPoint(size.width(), size.height()));
    const QRect visible =
        QRectF(tl, QSizeF(br.x() - tl.x(), br.y() - tl.y())).toAlignedRect() & QRect(0, 0, photo_width, photo_height);
    preview_inputs in;
    in.x0 = visible.left();
    in.y0 = visible.top();
    in.x2 = visible.right();
    in.y2 = visible.bottom();
    in.source = preview_source_of(b.window->image_area->loaded_image.image);
    in.offset_x = float(tl.x());
    in.offset_y = float(tl.y());
    in.scale = float(1.0 / view->view->transform().m11());
    in.display_lut = reinterpret_cast<const uint32_t*>(b.window->display_lut.image.data());
    in.lut = &b.window->lut;
    kv::image_unified<kv::image_crossbreed> target(size.width(), size.height(), false);
    for (auto _ : state) run_preview_pass(in, target, false);
}

void display_table(benchmark::State& state) {
    bench_window& b = shared();
    set_pass_workers(workers_of(state.range(0)));
    quiet_stdout quiet;
    for (auto _ : state) b.window->update_icc_lut();
}

// The library's whole load of the photograph from its file, as the image
// file benchmark's BM_load_whole: tags, decode in the helper, profile.
// Per worker count.
std::map<int64_t, double> library_seconds;

void library_load(benchmark::State& state) {
    bench_window& b = shared();
    set_pass_workers(workers_of(state.range(0)));
    quiet_stdout quiet;
    library_seconds[state.range(0)] = timed(state, [&] {
        kv::image_unified<kv::image_freeimage> image;
        image.load(b.jpeg, false, false, true);
        benchmark::DoNotOptimize(image.image.data());
    });
}

// The window's reaction to the decoded photograph, and (file) the area's
// whole open of the file. Argument 1 (profiles): 0 the same photograph again
// and again, as one camera's pictures come; 1 it alternates with the same
// pixels in Adobe RGB, so that every open needs another display table.
void opening(benchmark::State& state, bool file) {
    bench_window& b = shared();
    set_pass_workers(workers_of(state.range(0)));
    const bool alternate = state.range(1) != 0;
    b.resize(QSize(1350, 958));
    static int64_t iteration = 0;
    double call = 0, events = 0;
    timer_reports table, renders;
    int64_t n = 0;
    const double mean = timed(state, [&] {
        quiet_stdout quiet;
        const auto t0 = clock_type::now();
        const bool other = alternate && iteration++ % 2 == 0;
        if (file)
            b.window->image_area->load_image(other ? b.jpeg_adobe : b.jpeg);
        else
            b.window->image_area->load_image(other ? b.photo_adobe : b.photo);
        const auto t1 = clock_type::now();
        QCoreApplication::processEvents();
        const auto t2 = clock_type::now();
        call += seconds(t1 - t0);
        events += seconds(t2 - t1);
        const std::string text = quiet.text();
        const timer_reports t = reports_of(text, "update_icc_lut"), r = reports_of(text, "calc_lut");
        table.count += t.count;
        table.seconds += t.seconds;
        renders.count += r.count;
        ++n;
    });
    const double k = double(std::max<int64_t>(n, 1));
    state.counters["load_image_ms"] = call / k * 1e3;
    state.counters["events_ms"] = events / k * 1e3;
    state.counters["display_tables"] = table.count / k;
    state.counters["display_table_ms"] = table.seconds / k * 1e3;
    state.counters["renders"] = renders.count / k;
    const auto library = library_seconds.find(state.range(0));
    if (library != library_seconds.end() && library->second > 0)
        state.counters["x_library_load"] = mean / library->second;
}

void whole_load(benchmark::State& state) {
    opening(state, false);
}
void open_file(benchmark::State& state) {
    opening(state, true);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings of a test folder: no picture of the user's reopens.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::vector<int64_t> workers = {1, 2, 0};
    const std::vector<int64_t> zooms = {fit, one_to_one};
    benchmark::RegisterBenchmark("drag_step", drag_step_window)
        ->ArgNames({"workers", "zoom1to1"})
        ->ArgsProduct({workers, zooms})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("drag_step_2560x1440", drag_step_large)
        ->ArgNames({"workers", "zoom1to1"})
        ->ArgsProduct({workers, zooms})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("bare_pass", bare_pass)
        ->ArgNames({"workers", "zoom1to1"})
        ->ArgsProduct({workers, zooms})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("update_icc_lut", display_table)
        ->ArgName("workers")
        ->ArgsProduct({workers})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The library's load first: the window's open is given as a multiple of it.
    benchmark::RegisterBenchmark("library_load", library_load)
        ->ArgName("workers")
        ->ArgsProduct({workers})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (auto* bm :
         {benchmark::RegisterBenchmark("whole_load", whole_load), benchmark::RegisterBenchmark("open_file", open_file)})
        bm->ArgNames({"workers", "profiles"})
            ->ArgsProduct({workers, {0, 1}})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes before the application object.
    shared_window.reset();
    return 0;
}
