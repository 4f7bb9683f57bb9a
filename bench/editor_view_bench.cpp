// The effect's editor: opening it at 1728 x 923 through its first complete
// image (frame, panels, controls, first update of every control, the
// preview's first bitmap and one full redraw); one colour-slider step through
// the view's control handler, the parameter write, the binding and the dirty
// redraw, without a preview pass; and one full-frame redraw beside it.

#include "editor/huvola_ui.h"
#include "huvola.h"
#include "kv_source/kv1_host.h"
#include "kv_source/kv1_parameter.h"
#include "kv_source/kv1_window.h"
#include "macos_run_loop.h"
#include "macos_window.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace mac = platform::macos;
using namespace VSTGUI;

// Holds everything one editor needs, with the setup in the constructor and the measured work in
// open(). The component is declared before the host, so the host is built from a weak pointer to a
// component that already exists, and members are destroyed in reverse order.
struct Editor {
    std::shared_ptr<kv1::huvola> component = std::make_shared<kv1::huvola>();
    std::shared_ptr<kv1::chost_v1> host = std::make_shared<kv1::chost_v1>(std::weak_ptr<kv1::icomponent_v1>(component));
    std::shared_ptr<kv1::huvola_ui> ui;
    std::shared_ptr<kv1::window> window;
    kv1::image picture;
    std::vector<uint8_t> pixels;

    Editor() {
#ifdef HUVOLA_PLUGIN_BUNDLE_DIR
        setBundlePath(HUVOLA_PLUGIN_BUNDLE_DIR);
#endif
        mac::set_screens({mac::rect{0, 0, 1920, 1080}});
        // The component is initialised with its host before create_view is asked for a view.
        component->initialize(host);
        ui = std::dynamic_pointer_cast<kv1::huvola_ui>(component->create_view());
        window = kv1::window_factory::get_instance("").create_window(ui->get_rect(), "Huvola", nullptr);
        // The preview picture is 1920 x 1080 with 4 bytes per pixel: 8,294,400 bytes and 7,680
        // bytes per row. It only points into pixels, so the vector must outlive every use of
        // picture.
        const int w = 1920, h = 1080;
        pixels.assign(size_t(w) * h * 4, 0);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 / 5);
        picture.data = pixels.data();
        picture.width = w;
        picture.height = h;
        picture.row_bytes = uint64_t(w) * 4;
        picture.format = 0;
    }
    // The view is closed before the component it belongs to is terminated.
    ~Editor() {
        ui->close();
        component->terminate();
    }
    // Attaches the view to the window, hands it the picture, lets idle build the preview bitmap,
    // then redraws the whole frame.
    void open() {
        ui->open(window);
        ui->set_preview_image(picture);
        ui->idle();
        ui->frame->updateWindow(true);
    }
};

// Construction and destruction are paused, so each iteration times open() alone.
void BM_OpenEditorThroughFirstImage(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Editor>();
        state.ResumeTiming();
        e->open();
        benchmark::DoNotOptimize(e->ui->frame.get());
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.SetLabel("1728 x 923");
}
BENCHMARK(BM_OpenEditorThroughFirstImage)->Unit(benchmark::kMillisecond);

void BM_ColourSliderStep(benchmark::State& state) {
    Editor e;
    e.open();
    auto source =
        std::dynamic_pointer_cast<kv1::cparameter_color_v1>(e.component->get_parameter(std::string("Source Color 0")));
    // Gives the first source colour a set value before the slider is stepped.
    source->set_value({1, 0.8f, 0.3f, 0.2f}, true);
    kv1::CLumaSlider* luma = e.ui->luma_slider[0];
    float v = 0.2f;
    for (auto _ : state) {
        // Walks v up by 0.01 from 0.2. Once it passes 0.8 (about 0.81 after 61 steps) it drops
        // back to 0.2, so the value changes on every iteration.
        v = v > 0.8f ? 0.2f : v + 0.01f;
        luma->setValue(v);
        luma->valueChanged();
        // Only views marked dirty by the value change are redrawn. The full-frame redraw below is
        // the comparison.
        e.ui->frame->invalidateDirtyViews();
        e.ui->frame->updateWindow();
    }
}
BENCHMARK(BM_ColourSliderStep)->Unit(benchmark::kMillisecond);

void BM_FullFrameRedraw(benchmark::State& state) {
    Editor e;
    e.open();
    for (auto _ : state) {
        // Marks the whole frame invalid, so every control is redrawn.
        e.ui->frame->invalid();
        e.ui->frame->updateWindow(true);
    }
}
BENCHMARK(BM_FullFrameRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
