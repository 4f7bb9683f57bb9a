// Speed of applying a preset in the real window (offscreen, 1350 x 958, a
// 3000 x 2000 photograph-like image loaded): the preset file's text is read,
// the cone emptied and the preset applied as picking it in the presets box
// does, then the events run until the window has settled, the cone's paint
// included. The reference is a preset of one point: what every apply costs
// whatever its size. Presets of many points must cost about the same per
// point at every size.
#include "app_resources.h"
#include "main_window.h"
#include "photo_source.h"
#include "preset.h"
#include "quiet_stdout.h"

#include "kv/cone_item.h"
#include "kv/icc_handles.h"
#include "kv/icc_profile.h"
#include "kv/widgets/gui_resources.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/widget_image_area.h"

#include <QApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using clock_type = std::chrono::steady_clock;

// The text of a preset file with `points` points: spread source and target
// colours, fixed radii and each fall-off kind, as a hand-built look of many
// points would be.
std::string preset_file_text(int points) {
    kv::json::value preset(kv::json::type::array);
    kv::json::value global(kv::json::type::object);
    kv::json::make_object(global, "slider_chroma", 120, "slider_luminance", -300, "slider_contrast", 40,
                          "slider_chroma_multiplier", false, "slider_contrast_multiplier", false,
                          "slider_luminance_multiplier", false, "boost_skintones_amount", 10,
                          "protect_skintones_amount", 20, "skintone_hue_amount", -5);
    preset.elements.push_back(std::move(global));
    uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 16);
    };
    for (int i = 0; i < points; ++i) {
        kv::json::value point(kv::json::type::object);
        kv::json::make_object(point, "color_original_r", next(), "color_original_g", next(), "color_original_b", next(),
                              "color_modified_r", next(), "color_modified_g", next(), "color_modified_b", next(),
                              "falloff", i % 3, "radius", 2000 + next() % 6000, "disabled", false, "auto_radius", false,
                              "show_influence", false, "selected", false);
        preset.elements.push_back(std::move(point));
    }
    return preset_text(preset);
}

struct bench_window {
    std::unique_ptr<MainWindow> window;

    bench_window() {
        huvola_init_resources();
        kv::init_gui_resources();
        kv::init_toolkit_data();
        // No quiet_stdout here: the window's log takes standard output over
        // and gives back, when it goes, what it took.
        window = std::make_unique<MainWindow>();
        window->show();
        window->setMinimumSize(0, 0);
        window->resize(QSize(1350, 958));
        const int w = 3000, h = 2000;
        const std::vector<unsigned char> bytes = photo_source_bgra(w, h);
        const QImage image(bytes.data(), w, h, w * 4, QImage::Format_ARGB32);
        kv::image_unified<kv::image_freeimage> photo(image);
        kv::cms_profile_ptr srgb(cmsCreate_sRGBProfile());
        photo.image.set_icc_profile(srgb.get());
        window->image_area->load_image(photo);
        settle();
    }

    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

std::unique_ptr<bench_window> shared_window;

bench_window& shared() {
    if (!shared_window) shared_window = std::make_unique<bench_window>();
    return *shared_window;
}

void apply_preset_file(benchmark::State& state) {
    bench_window& b = shared();
    const int points = int(state.range(0));
    const std::string text = preset_file_text(points);
    quiet_stdout quiet;
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        const kv::json::value preset = kv::json::interpret(text);
        b.window->clear_cone_points();
        b.window->load_preset(preset, true);
        b.settle();
        const double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;
        if (b.window->cone->cone->points.size() != size_t(points)) state.SkipWithError("points missing");
    }
    state.counters["points"] = points;
    state.counters["us_per_point"] = total / double(state.iterations()) / double(points) * 1e6;
    state.SetLabel(std::to_string(text.size() / 1024) + " KiB");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("apply_preset", apply_preset_file)
        ->ArgName("points")
        ->Args({1})
        ->Args({500})
        ->Args({2000})
        ->Args({20000})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes before the application object.
    shared_window.reset();
    return 0;
}
