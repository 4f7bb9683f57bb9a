// Speed of the main window's reaction to a control: a drag step on the
// chroma fader, from the mouse event to the end of the image view's paint,
// with the real window (offscreen, 1350 x 958) on a 6000 x 4000
// photograph-like image. Stages: composing the look, the histogram, the
// view's and the navigator's passes, the view's paint. Beside it, the bare
// preview pass over the view's size, and the reaction to a load (the display
// table over 2^24 colours, and the whole load).
//
// Runs at fit and at 100 %, with 1, 2 and all workers, and once in a
// 2560 x 1440 window.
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

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int photo_width = 6000;
constexpr int photo_height = 4000;

struct bench_window {
    std::unique_ptr<MainWindow> window;
    kv::image_unified<kv::image_freeimage> photo;
    clock_type::time_point paint_start, paint_end;
    bool painted = false;

    bench_window() {
        huvola_init_resources();
        kv::init_gui_resources();
        kv::init_toolkit_data();
        quiet_stdout quiet;
        window = std::make_unique<MainWindow>();
        window->show();
        resize(QSize(1350, 958));
        const std::vector<unsigned char> bytes = photo_source_bgra(photo_width, photo_height);
        const QImage image(bytes.data(), photo_width, photo_height, photo_width * 4, QImage::Format_ARGB32);
        photo = kv::image_unified<kv::image_freeimage>(image);
        kv::cms_profile_ptr srgb(cmsCreate_sRGBProfile());
        photo.image.set_icc_profile(srgb.get());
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
        while (!b.painted) QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double whole = std::chrono::duration<double>(b.paint_end - t0).count();
        state.SetIterationTime(whole);
        to_report += std::chrono::duration<double>(reported - t0).count();
        reaction += std::chrono::duration<double>(b.paint_end - reported).count();
        const auto& s = b.window->last_update_stages;
        calc += std::chrono::duration<double>(s.calc_lut).count();
        histogram += std::chrono::duration<double>(s.histogram).count();
        view += std::chrono::duration<double>(s.view).count();
        navigator += std::chrono::duration<double>(s.navigator).count();
        paint += std::chrono::duration<double>(b.paint_end - b.paint_start).count();
    }
    {
        QMouseEvent release(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fader, &release);
    }
    fader->value_changed_function = report;
    const double n = double(state.iterations());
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

void whole_load(benchmark::State& state) {
    bench_window& b = shared();
    set_pass_workers(workers_of(state.range(0)));
    b.resize(QSize(1350, 958));
    quiet_stdout quiet;
    for (auto _ : state) {
        b.window->image_area->load_image(b.photo);
        QCoreApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
        ->Args({0, fit})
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
    benchmark::RegisterBenchmark("whole_load", whole_load)
        ->ArgName("workers")
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes before the application object.
    shared_window.reset();
    return 0;
}
