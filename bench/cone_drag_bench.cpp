// A drag of a cone point in the real main window: from a mouse move of 2
// pixels on the selected point in the cone editor's view (button held) to
// the end of the main view's paint. Beside it, in the same run, a drag step
// of the chroma fader, the program's other frequent edit.
//
// Setup: the main window offscreen at 1350 x 958 with a 6000 x 4000
// photo-like image, fitted; a cone of 6 (or 50) points with one selected.
// Arguments: points, workers (0 = every hardware thread).
//
// Counters (milliseconds per step): calc_lut, histogram, view and navigator
// are the stages of the window's update_image; controls is the point's
// change handler (six faders, six fields, two swatch styles); total is the
// whole step (mean), median the median step.
//
// Run by hand: QT_QPA_PLATFORM=offscreen ./cone_drag_bench
#include "app_resources.h"
#include "bench_support.h"
#include "main_window.h"
#include "photo_source.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/icc_profile.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QImage>
#include <QMouseEvent>
#include <QScrollArea>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms(std::chrono::nanoseconds d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One window for the whole run: building it and loading the image take
// seconds.
struct window_setup {
    std::unique_ptr<MainWindow> window;
    std::vector<unsigned char> pixels;
    bool painted = false;

    window_setup() {
        huvola_init_resources();
        kv::init_toolkit_data();
        window = std::make_unique<MainWindow>();
        window->resize(1350, 958);
        window->show();
        pixels = photo_source_bgra(6000, 4000);
        const QImage image(pixels.data(), 6000, 4000, 6000 * 4, QImage::Format_ARGB32);
        window->image_area->load_image(image);
        settle();
        kv::graphics_view* view = window->image_area->view->view;
        auto previous = view->paint_over_function;
        view->paint_over_function = [this, previous](QPainter& painter) {
            if (previous) previous(painter);
            painted = true;
        };
    }

    static void settle() {
        for (int i = 0; i < 6; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Runs events until the main view has painted once more (at most 5 s).
    void wait_for_paint() {
        QElapsedTimer clock;
        clock.start();
        while (!painted && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents);
    }

    // A cone of n points spread over the colours, the first one selected.
    kv::hcl_lut_cone_item* make_cone(int n) {
        kv::hcl_lut_cone& editor = *window->cone;
        editor.button_delete_all->click();
        for (int i = 0; i < n; ++i) {
            const int r = 40 + (i * 73) % 180, g = 40 + (i * 131) % 180, b = 40 + (i * 47) % 180;
            auto point = std::make_shared<kv::hcl_lut_cone_item>(editor.cone, r, g, b);
            point->color_modified.r = static_cast<unsigned short>(std::min(65535, point->color_modified.r + 4000));
            editor.add(point, true);
        }
        editor.scene->clearSelection();
        kv::hcl_lut_cone_item* selected = editor.cone->points.front().get();
        selected->setSelected(true);
        selected->on_change();
        if (editor.cone->on_change) editor.cone->on_change();
        settle();
        return selected;
    }
};

window_setup& setup() {
    static window_setup s;
    return s;
}

void send_mouse(QWidget* to, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, pos, to->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

struct stage_sums {
    double calc_lut = 0, histogram = 0, view = 0, navigator = 0, controls = 0;
    int64_t steps = 0;
    std::vector<double> step_ms;

    void add(const MainWindow::update_stages& s) {
        calc_lut += ms(s.calc_lut);
        histogram += ms(s.histogram);
        view += ms(s.view);
        navigator += ms(s.navigator);
        ++steps;
    }

    void report(benchmark::State& state, double total_s) const {
        const double n = double(std::max<int64_t>(steps, 1));
        state.counters["calc_lut_ms"] = calc_lut / n;
        state.counters["histogram_ms"] = histogram / n;
        state.counters["view_ms"] = view / n;
        state.counters["navigator_ms"] = navigator / n;
        state.counters["controls_ms"] = controls / n;
        state.counters["total_ms"] = total_s * 1000.0;
        // The target is stated for the median step.
        std::vector<double> sorted = step_ms;
        std::sort(sorted.begin(), sorted.end());
        if (!sorted.empty()) state.counters["median_ms"] = sorted[sorted.size() / 2];
    }
};

void BM_cone_point_drag(benchmark::State& state) {
    window_setup& s = setup();
    set_pass_workers(workers_of(state.range(1)));
    kv::hcl_lut_cone_item* point = s.make_cone(int(state.range(0)));
    kv::hcl_lut_cone& editor = *s.window->cone;
    QWidget* viewport = editor.view->viewport();
    s.window->right_panel->ensureWidgetVisible(editor.view);
    s.settle();

    stage_sums sums;
    auto handler = point->on_change;
    point->on_change = [&sums, handler] {
        const auto t0 = clock_type::now();
        handler();
        sums.controls += ms(clock_type::now() - t0);
    };

    QPoint at = editor.view->mapFromScene(point->scenePos());
    send_mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    s.settle();
    const auto colour_before = point->color_modified;
    int direction = 2;
    const double mean = timed(state, [&] {
        const auto t0 = clock_type::now();
        s.painted = false;
        at.ry() += direction;
        direction = -direction;
        send_mouse(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        s.wait_for_paint();
        sums.add(s.window->last_update_stages);
        sums.step_ms.push_back(ms(clock_type::now() - t0));
    });
    const bool moved = point->color_modified != colour_before || sums.controls > 0;
    send_mouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    point->on_change = handler;
    s.settle();
    if (!moved || !s.painted) {
        state.SkipWithError("the drag did not reach the point (no point dragging in this build)");
        return;
    }
    sums.report(state, mean);
}

void BM_chroma_fader_step(benchmark::State& state) {
    window_setup& s = setup();
    set_pass_workers(workers_of(state.range(1)));
    s.make_cone(int(state.range(0)));
    kv::fader_normal* fader = s.window->fader_chroma;
    // A fader reports from its paint, so it must be on screen.
    s.window->right_panel->ensureWidgetVisible(fader);
    s.settle();
    stage_sums sums;
    int step = 1;
    const double mean = timed(state, [&] {
        const auto t0 = clock_type::now();
        s.painted = false;
        fader->setValue(fader->value() + step);
        step = -step;
        fader->repaint();  // reports through its 1 ms timer
        s.wait_for_paint();
        sums.add(s.window->last_update_stages);
        sums.step_ms.push_back(ms(clock_type::now() - t0));
    });
    if (!s.painted) {
        state.SkipWithError("the fader step did not repaint the view");
        return;
    }
    sums.report(state, mean);
}

void arguments(benchmark::internal::Benchmark* b) {
    for (int points : {6, 50})
        for (int workers : {1, 2, 0}) b->Args({points, workers});
    b->ArgNames({"points", "workers"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
}

BENCHMARK(BM_cone_point_drag)->Apply(arguments);
BENCHMARK(BM_chroma_fader_step)->Apply(arguments);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    setup().window.reset();
    benchmark::Shutdown();
    return 0;
}
