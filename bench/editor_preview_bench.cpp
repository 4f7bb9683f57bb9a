// The editor's preview per frame: set_image (the compact copy) and idle (the
// 8-bit bitmap) of a 1920 x 1080 frame in formats 0, 2 and 3, on one worker
// and on all of them, beside a memcpy of the same bytes; and the scroll
// view's redraw over that image in a 1000 x 900 view with the eyedropper
// magnifier on and off, again and after a new frame.

#include "controls/kv_image_preview.h"
#include "controls/kv_scroll_view.h"
#include "huvola.h"
#include "kv_source/kv1_host.h"
#include "macos_dispatch.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Preview = kv1::CKVImagePreview<kv1::huvola>;
using namespace VSTGUI;

constexpr uint64_t frameWidth = 1920, frameHeight = 1080;

struct Effect {
    std::shared_ptr<kv1::huvola> component = std::make_shared<kv1::huvola>();
    std::shared_ptr<kv1::chost_v1> host = std::make_shared<kv1::chost_v1>(std::weak_ptr<kv1::icomponent_v1>(component));
    Effect() { component->initialize(host); }
    ~Effect() { component->terminate(); }
};

// A frame of the format's pixels (a gradient), owned by the vector.
struct Frame {
    explicit Frame(uint32_t format) {
        const uint64_t bpp = kv1::preview_detail::bytesPerPixel(format);
        bytes.resize(size_t(frameWidth * frameHeight * bpp));
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 / 5);
        if (format == 3) {
            auto* f = reinterpret_cast<float*>(bytes.data());
            for (size_t i = 0; i < bytes.size() / 4; ++i) f[i] = float(i % 1000) / 1000.f;
        }
        picture.data = bytes.data();
        picture.width = frameWidth;
        picture.height = frameHeight;
        picture.row_bytes = frameWidth * bpp;
        picture.format = format;
    }
    ~Frame() { picture.data = nullptr; }
    std::vector<uint8_t> bytes;
    kv1::image picture;
};

struct Editor {
    Effect effect;
    CFrame* frame = new CFrame(CRect(0, 0, 1000, 900), nullptr);
    kv1::CKVScrollView* scroll;
    Preview* preview;
    Editor() {
        frame->open(nullptr);
        scroll = new kv1::CKVScrollView(CRect(0, 0, 1000, 900), CRect(0, 0, 1000, 900), 0x43, 16);
        scroll->setScrollbarWidth(12);
        scroll->setBackgroundColor(CColor(0, 0, 0, 255));
        preview = new Preview(CRect(0, 0, 1000, 900), effect.component);
        scroll->addView(preview);
        frame->addView(scroll);
    }
    ~Editor() { frame->close(); }
};

void BM_preview_set_image_and_idle(benchmark::State& state) {
    const uint32_t format = uint32_t(state.range(0));
    platform::macos::set_parallel_for_serial(state.range(1) == 1);
    Editor editor;
    Frame frame(format);
    for (auto _ : state) {
        editor.preview->set_image(frame.picture);
        editor.preview->idle();
        benchmark::DoNotOptimize(editor.preview->getBackground());
    }
    platform::macos::set_parallel_for_serial(false);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.bytes.size()));
    state.SetLabel(state.range(1) == 1 ? "1 worker"
                                       : std::to_string(platform::macos::parallel_for_workers() + 1) + " workers");
}
BENCHMARK(BM_preview_set_image_and_idle)
    ->ArgsProduct({{0, 2, 3}, {1, 0}})
    ->ArgNames({"format", "one_worker"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_memcpy_same_bytes(benchmark::State& state) {
    Frame frame(uint32_t(state.range(0)));
    std::vector<uint8_t> target(frame.bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), frame.bytes.data(), frame.bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.bytes.size()));
}
BENCHMARK(BM_memcpy_same_bytes)->Arg(0)->Arg(2)->Arg(3)->ArgName("format")->Unit(benchmark::kMillisecond);

// The frame shown in the editor's preview, with the magnifier on or off
// in the middle of the view, and an offscreen context to redraw it into.
struct Redraw {
    Editor editor;
    Frame frame{0};
    SharedPointer<COffscreenContext> context;
    explicit Redraw(bool magnifier) {
        editor.preview->set_image(frame.picture);
        editor.preview->idle();
        editor.scroll->setMagnifierEnabled(magnifier);
        editor.scroll->setMagnifierPosition(CPoint(500, 450));
        context = COffscreenContext::create(editor.frame, 1000, 900, 1.0);
    }
    void operator()() {
        context->beginDraw();
        editor.scroll->drawRect(context, CRect(0, 0, 1000, 900));
        context->endDraw();
    }
};

void BM_scroll_view_redraw(benchmark::State& state) {
    const bool magnifier = state.range(0) != 0;
    Redraw redraw(magnifier);
    for (auto _ : state) redraw();
    state.SetLabel(magnifier ? "magnifier on" : "plain");
}
BENCHMARK(BM_scroll_view_redraw)->Arg(0)->Arg(1)->ArgName("magnifier")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same redraw when a new frame came in since the last one: its pixels
// are filtered once for the view (the magnifier's offscreen image of the
// same place copies them).
void BM_scroll_view_redraw_of_a_new_frame(benchmark::State& state) {
    const bool magnifier = state.range(0) != 0;
    Redraw redraw(magnifier);
    IPlatformBitmap* shown = redraw.editor.preview->getBackground()->getPlatformBitmap();
    for (auto _ : state) {
        shown->pixelsChanged();
        redraw();
    }
    state.SetLabel(magnifier ? "magnifier on" : "plain");
}
BENCHMARK(BM_scroll_view_redraw_of_a_new_frame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("magnifier")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
