// The effect's editor end to end: the built bundle in the test host, the
// options dialog with the real editor, and events posted to the editor's
// window one per turn of the dialog's loop, as a person would click, drag
// and type.
#include "editor_host.h"
#include "fxhost.h"
#include "fxhost_edit.h"
#include "macos_run_loop.h"
#include "macos_window.h"

#include "plain_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

namespace mac = platform::macos;

namespace {

using namespace editor_host;

mac::event mouse(mac::event_kind kind, double x, double y) {
    mac::event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.buttons =
        kind == mac::event_kind::mouse_up || kind == mac::event_kind::mouse_down || kind == mac::event_kind::mouse_moved
            ? unsigned(mac::button_left)
            : 0u;
    return e;
}

std::vector<mac::event> click(double x, double y) {
    return {mouse(mac::event_kind::mouse_down, x, y), mouse(mac::event_kind::mouse_up, x, y)};
}

mac::event key(char32_t c, unsigned modifiers = 0, mac::virtual_key k = mac::virtual_key::none) {
    mac::event e;
    e.kind = mac::event_kind::key_down;
    e.character = c;
    e.key = k;
    e.modifiers = modifiers;
    return e;
}

// Posts one step's events per turn of the dialog's loop once the editor's
// window is up.
struct script {
    explicit script(std::vector<std::vector<mac::event>> steps) : steps(std::move(steps)) {
        mac::set_run_loop_hook([this] {
            mac::window_ref w = editor_window();
            if (!w || next >= this->steps.size()) return;
            for (const mac::event& e : this->steps[next]) mac::window_post_event(w, e);
            ++next;
        });
    }
    ~script() { mac::set_run_loop_hook({}); }
    std::vector<std::vector<mac::event>> steps;
    size_t next = 0;
};

TEST(HuvolaFxEditor, EditsMadeInTheEditorReachTheHostWhenItCloses) {
    effect fx;
    std::vector<mac::event> drag = {mouse(mac::event_kind::mouse_down, column + x0 + 40, panels + 465),
                                    mouse(mac::event_kind::mouse_moved, column + x0 + 90, panels + 465),
                                    mouse(mac::event_kind::mouse_moved, column + x0 + 140, panels + 465),
                                    mouse(mac::event_kind::mouse_up, column + x0 + 140, panels + 465)};
    std::vector<mac::event> typed = click(value_field_x, contrast_y);
    typed.push_back(key('2'));
    typed.push_back(key('5'));
    typed.push_back(key(0, 0, mac::virtual_key::enter));
    mac::event close;
    close.kind = mac::event_kind::close_request;
    script s({click(column + x0 + 89, tool_row + 11),  // 3-Way
              click(column + x0 + 220, 245),           // the middle grey on the cone
              drag,                                    // its source luminance
              typed,                                   // contrast 25
              {key('z', mac::modifier_control)},       // undoes the contrast
              {close}});
    ASSERT_EQ(fx.host.do_dialog(*fx.inst), PF_Err_NONE);
    EXPECT_EQ(s.next, s.steps.size());
    const auto w = fx.written();
    ASSERT_TRUE(w.count("Source Color 0"));
    EXPECT_NEAR(w.at("Source Color 0").color.redF, 71 / 255.0, 1e-6);
    EXPECT_NEAR(w.at("Source Color 2").color.blueF, 200 / 255.0, 1e-6);
    // The effect moves a point's target with its source.
    ASSERT_TRUE(w.count("Target Color 1"));
    EXPECT_GT(w.at("Target Color 1").color.greenF, 129 / 255.0 + 0.05);
    ASSERT_TRUE(w.count("Source Color 1"));
    EXPECT_GT(w.at("Source Color 1").color.redF, 129 / 255.0 + 0.05) << "the drag made the middle grey lighter";
    EXPECT_TRUE(!w.count("Global Contrast") || w.at("Global Contrast").one_d == 0) << "Ctrl+Z undid the typed value";
}

TEST(HuvolaFxEditor, TheCloseButtonBringsBackTheOpeningState) {
    effect fx;
    const std::vector<unsigned char> before = fx.host.handle_bytes(fx.inst->sequence_data);
    script s({click(column + x0 + 89, tool_row + 11),              // 3-Way
              click(column + 494 - 20 - 23 - 27 - 27 + 11, 48)});  // reset-and-close
    ASSERT_EQ(fx.host.do_dialog(*fx.inst), PF_Err_NONE);
    EXPECT_EQ(s.next, s.steps.size());
    EXPECT_EQ(fx.written().count("Source Color 0"), 0u) << "no grey point reaches the host";
    EXPECT_EQ(fx.host.handle_bytes(fx.inst->sequence_data), before);
}

// fxhost's editor is for a person grading: its preview shows the frame in
// the colours the render writes, not through a viewer's colour transform.
TEST(HuvolaFxEditor, OpenedAsFxhostOpensItThePreviewShowsTheFramesOwnColours) {
    effect fx;
    const PF_Pixel8 colour{255, 200, 64, 16};
    fx.inst->input = std::make_unique<fxhost::world>(AEGP_WorldType_8, 64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) fx.inst->input->px8(x, y) = colour;
    // The middle of the preview, left of the control column, once it shows
    // more than the scroll view's black; then the window is closed.
    struct preview_reader {
        preview_reader() {
            mac::set_run_loop_hook([this] {
                mac::window_ref w = editor_window();
                if (!w || closed) return;
                const mac::backing_image b = mac::window_backing_image(w);
                if (b.pixels)
                    middle = b.pixels[size_t(b.height / 2) * size_t(b.stride / 4) + size_t((b.width - 494) / 2)];
                if ((middle & 0xFFFFFFu) == 0 && std::chrono::steady_clock::now() < deadline) return;
                mac::event close;
                close.kind = mac::event_kind::close_request;
                mac::window_post_event(w, close);
                closed = true;
            });
        }
        ~preview_reader() { mac::set_run_loop_hook({}); }
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        uint32_t middle = 0;
        bool closed = false;
    } reader;
    ASSERT_EQ(fxhost::edit(fx.host, *fx.inst, AEGP_WorldType_8, 64, 48), PF_Err_NONE);
    ASSERT_TRUE(reader.closed);
    EXPECT_GT(fx.host.calls("PF_GetViewHasColorTransform"), 0) << "the editor asked its viewer";
    ASSERT_NE(reader.middle & 0xFFFFFFu, 0u) << "the preview showed no picture";
    const auto channel = [&](int shift) { return int((reader.middle >> shift) & 0xFF); };
    EXPECT_EQ(channel(16), colour.red);
    EXPECT_EQ(channel(8), colour.green);
    EXPECT_EQ(channel(0), colour.blue);
    // What the render writes, too: the effect's opening look leaves the frame as it is.
    ASSERT_EQ(fx.host.render(*fx.inst, AEGP_WorldType_8, 64, 48), PF_Err_NONE);
    const PF_Pixel8 rendered = fx.inst->output->px8(32, 24);
    EXPECT_EQ(rendered.red, colour.red);
    EXPECT_EQ(rendered.green, colour.green);
    EXPECT_EQ(rendered.blue, colour.blue);
}

TEST(HuvolaFxEditor, OpenedAsFxhostOpensItAPointMadeThereReachesTheRenderAndTheParameters) {
    effect fx;
    // A grey frame: the middle grey point, its target made lighter, lightens it.
    fx.inst->input = std::make_unique<fxhost::world>(AEGP_WorldType_8, 64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) fx.inst->input->px8(x, y) = PF_Pixel8{255, 128, 128, 128};
    std::vector<mac::event> drag = {mouse(mac::event_kind::mouse_down, column + x0 + 329, panels + 465),
                                    mouse(mac::event_kind::mouse_moved, column + x0 + 379, panels + 465),
                                    mouse(mac::event_kind::mouse_up, column + x0 + 379, panels + 465)};
    mac::event close;
    close.kind = mac::event_kind::close_request;
    script s({click(column + x0 + 89, tool_row + 11),  // 3-Way
              click(column + x0 + 220, 245),           // the middle grey on the cone
              drag,                                    // its target's luminance
              {close}});
    ASSERT_EQ(fxhost::edit(fx.host, *fx.inst, AEGP_WorldType_8, 64, 48), PF_Err_NONE);
    EXPECT_EQ(s.next, s.steps.size());
    EXPECT_FALSE(mac::window_is_visible(static_cast<mac::window_ref>(fx.host.make_main_window())))
        << "the host shows nothing of its own beside the editor";

    EXPECT_EQ(fx.value_of("Source Color 1"), "#818181");
    EXPECT_GT(fx.value_of("Target Color 1"), "#818181") << "a lighter grey";
    EXPECT_EQ(fx.value_of("Target Color 0"), fx.value_of("Source Color 0"));

    ASSERT_EQ(fx.host.render(*fx.inst, AEGP_WorldType_8, 64, 48), PF_Err_NONE);
    const PF_Pixel8 graded = fx.inst->output->px8(32, 24);
    EXPECT_GT(graded.green, 128 + 10) << "the frame below is lighter";
    EXPECT_EQ(graded.red, graded.green);
}

}  // namespace
