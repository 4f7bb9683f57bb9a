// The editor in a real X11 window: under an X server of the test's own
// (Xvfb), the window the server shows, read back by a second client, holds
// the pixels of the offscreen render of the same editor state, after opening
// and after a click the server delivers (which redraws only what changed).
// Both images go to plugin-screens/ for a person to compare.
#include "editor_fixture.h"
#include "own_process.h"
#include "plain_support.h"
#include "x_test_client.h"
#include "xvfb_server.h"

#include "controls/controls_fixtures.h"
#include "macos_dialogs.h"
#include "macos_run_loop.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

using namespace VSTGUI;
using editor_test::editor;
using test_support::x_client;
namespace mac = platform::macos;

struct grabbed {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB per pixel, rows without gaps
};

// The frame rendered offscreen, as the window would show it: premultiplied
// pixels without alpha, cut to the window's size.
grabbed offscreen(CFrame* frame, int width, int height) {
    grabbed out;
    auto bitmap = renderView(frame);
    cairo_surface_t* s = bitmap->getPlatformBitmap()->surface();
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if (w < width || h < height) return out;
    const uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
            out.pixels[size_t(y) * size_t(width) + size_t(x)] = p & 0xFFFFFFu;
        }
    return out;
}

void write_png(const grabbed& image, const std::string& name) {
    CBitmap bitmap(image.width, image.height);
    cairo_surface_t* s = bitmap.getPlatformBitmap()->surface();
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)] | 0xFF000000u;
            std::memcpy(data + size_t(y) * size_t(stride) + size_t(x) * 4, &p, 4);
        }
    cairo_surface_mark_dirty(s);
    bitmap.getPlatformBitmap()->writePNG(controls_test::screensFolder() + "/" + name + ".png");
}

// Pixels that differ, and the box around them.
struct difference {
    int count = 0;
    CRect box;
};

difference compare(const grabbed& a, const grabbed& b) {
    difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixels[size_t(y) * size_t(a.width) + size_t(x)] !=
                b.pixels[size_t(y) * size_t(b.width) + size_t(x)]) {
                const CRect one(x, y, x + 1, y + 1);
                d.box = d.count++ ? d.box.unite(one) : one;
            }
    return d;
}

// The server takes the editor's drawing on another connection: read the
// window until it shows the expected pixels, within a bounded number of
// run loop turns (no clock involved).
grabbed shown_when_settled(x_client& x, xcb_window_t w, const grabbed& expected) {
    grabbed shown;
    for (int turn = 0; turn < 200; ++turn) {
        shown.pixels = x.grab(w, expected.width, expected.height);
        shown.width = shown.pixels.empty() ? 0 : expected.width;
        shown.height = shown.pixels.empty() ? 0 : expected.height;
        if (shown.pixels == expected.pixels) break;
        mac::run_loop_turn();
    }
    return shown;
}

// The editor open on an X server of the test's own, its window found there
// by a second client. The window services connect to the display of their
// first window, once per process: a case that uses it runs in its own.
struct editor_on_x_server {
    test_support::xvfb server{"1920x1080x24"};
    std::optional<plain_support::scoped_env> display;
    std::optional<x_client> x;
    std::optional<editor> e;
    mac::window_ref window = nullptr;
    mac::backing_image backing;
    xcb_window_t w = 0;
    bool server_runs() const { return !server.name().empty(); }
    // True once the editor's window shows on the server.
    bool open() {
        // Before the first window: the window services connect to the display once.
        display.emplace("DISPLAY", server.name().c_str());
        x.emplace(server.name());
        if (!x->ok()) return false;
        e.emplace(1920, 1080);
        if (!e->frame()) return false;
        window = static_cast<mac::window_ref>(e->window->ns_window);
        backing = mac::window_backing_image(window);
        w = x->find_window(backing.width, backing.height);
        return w != 0;
    }
};

TEST(EditorX11Window, ShowsTheOffscreenPixelsAfterOpeningAndAfterAClick) {
    if (test_process::ran_in_own_process()) return;
    editor_on_x_server on;
    if (!on.server_runs()) GTEST_SKIP() << "no Xvfb could be started";
    ASSERT_TRUE(on.open()) << "the editor's window is not on the X server";
    editor& e = *on.e;
    x_client& x = *on.x;
    const xcb_window_t w = on.w;
    const mac::backing_image backing = on.backing;
    ASSERT_GT(backing.width, 1000);
    kv1::image picture;
    std::vector<uint8_t> pixels;
    editor_test::fill_test_image(picture, pixels, 640, 360);
    e.ui->set_preview_image(picture);
    e.ui->idle();
    e.frame()->invalidateDirtyViews();

    struct step {
        const char* name;
        std::function<void()> act;
    };
    const step steps[] = {
        {"opened", [] {}},
        {"three_way",
         [&] {
             // A press and a release through the server, on the 3-Way button.
             CView* button = editor_test::tool_button(e, kv1::action_tag::three_way);
             ASSERT_NE(button, nullptr);
             x.click(w, e.centre(button).x, e.centre(button).y);
             for (int turn = 0; turn < 5000 && !e.in_use(2); ++turn) mac::run_loop_turn();
             ASSERT_TRUE(e.in_use(2)) << "the click did not reach the editor";
             e.ui->idle();
             e.frame()->invalidateDirtyViews();
         }},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        if (HasFatalFailure()) return;
        const grabbed expected = offscreen(e.frame(), backing.width, backing.height);
        ASSERT_EQ(expected.width, backing.width);
        const grabbed shown = shown_when_settled(x, w, expected);
        ASSERT_EQ(shown.width, backing.width);
        write_png(shown, std::string("editor_x11_") + s.name + "_window");
        write_png(expected, std::string("editor_x11_") + s.name + "_offscreen");
        const difference d = compare(shown, expected);
        EXPECT_EQ(d.count, 0) << "differing pixels within " << d.box.left << "," << d.box.top << " - " << d.box.right
                              << "," << d.box.bottom;
    }
}

// A tooltip of the top bar shows in the window; an alert that opens over
// the editor takes it away before the person can answer, and while the
// alert is up no tooltip shows, however long the pointer rests over the
// button.
TEST(EditorX11Window, AnAlertTakesTheTooltipAwayAndNoneShowsWhileItIsUp) {
    if (test_process::ran_in_own_process()) return;
    editor_on_x_server on;
    if (!on.server_runs()) GTEST_SKIP() << "no Xvfb could be started";
    ASSERT_TRUE(on.open()) << "the editor's window is not on the X server";
    CFrame* frame = on.e->frame();

    // The pointer comes to rest on the reset button of the top bar.
    const double zoom = frame->getZoom();
    const CPoint at = on.e->centre(on.e->ui->toolbar->reset_button);
    mac::event moved;
    moved.kind = mac::event_kind::mouse_moved;
    moved.x = at.x * zoom;
    moved.y = at.y * zoom;
    mac::window_post_event(on.window, moved);
    mac::run_loop_turn(0);
    // The tooltip's box lies 18 to 34 points below the pointer; this pixel
    // is inside it, in window pixels.
    const int tip_x = int((at.x + 3) * zoom), tip_y = int((at.y + 26) * zoom);
    const auto shown_at_tip = [&] { return on.x->pixel(on.w, tip_x, tip_y); };
    const uint32_t tooltip_yellow = 0xFFFFE1;
    // Reads the window until the pixel is (or is not) the tooltip's, within a
    // bounded number of turns: the server takes the drawing on another
    // connection.
    const auto settles = [&](bool yellow) {
        for (int turn = 0; turn < 200; ++turn) {
            if ((shown_at_tip() == tooltip_yellow) == yellow) return true;
            mac::run_loop_turn(0);
        }
        return false;
    };
    ASSERT_TRUE(settles(false));
    mac::sleep_seconds(4.5);
    for (int turn = 0; turn < 5; ++turn) mac::run_loop_turn(0);
    ASSERT_FALSE(frame->getShownTooltip().empty());
    ASSERT_TRUE(settles(true)) << "the tooltip shows in the window";

    // The alert, as the top bar's question opens it; acted on from inside
    // its loop once its window shows.
    const mac::alert_request question{"Huvola", "Are you sure you want to delete the selected preset (Warm)?",
                                      "Cancel"};
    bool acted = false;
    int turns = 0;
    mac::set_run_loop_hook([&] {
        if (acted || ++turns > 3000) {
            if (!acted) {
                acted = true;
                ADD_FAILURE() << "the alert did not show";
                mac::event close;
                close.kind = mac::event_kind::close_request;
                mac::window_post_event(mac::key_window(), close);
            }
            return;
        }
        const mac::window_ref alert = mac::key_window();
        if (alert == on.window || !alert) return;
        const mac::backing_image a = mac::window_backing_image(alert);
        const xcb_window_t alert_x = on.x->find_window(a.width, a.height);
        if (!alert_x) return;
        acted = true;
        // What is queued is delivered, as the alert's loop does next, before
        // any timer ran: the tooltip is gone from the state and from the
        // window before the alert takes input.
        mac::deliver_pending_events();
        EXPECT_EQ(frame->getShownTooltip(), "");
        EXPECT_TRUE(settles(false)) << "the tooltip is still drawn over the editor";
        // The pointer keeps resting on the button: no new tooltip.
        mac::sleep_seconds(5);
        for (int turn = 0; turn < 5; ++turn) mac::run_loop_turn(0);
        EXPECT_EQ(frame->getShownTooltip(), "");
        EXPECT_NE(shown_at_tip(), tooltip_yellow);
        on.x->key(alert_x, 0xff1b);
    });
    EXPECT_FALSE(mac::run_alert(question));
    mac::set_run_loop_hook({});
    EXPECT_TRUE(acted);
}

// Keys that a person types on the server's keyboard reach the editor's
// fields as the layout gives them: a layout chosen while the editor is open,
// AltGr's level, Caps Lock (and Shift under it), dead keys, the keypad's
// digits with NumLock on and its navigation keys with Shift while it is off
// (as the layout has them). The keys go down
// and up through the server (XTest), which keeps the modifiers, the locks
// and the layout as it does for a keyboard.
TEST(EditorX11Window, KeysReachTheFieldsAsTheLayoutGivesThem) {
    if (test_process::ran_in_own_process()) return;
    editor_on_x_server on;
    if (!on.server_runs()) GTEST_SKIP() << "no Xvfb could be started";
    ASSERT_TRUE(on.open()) << "the editor's window is not on the X server";
    editor& e = *on.e;
    x_client& x = *on.x;
    x.focus(on.w);
    // The server's input reaches the editor on the next run loop turns.
    const auto delivered = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < end) mac::run_loop_turn();
        return done();
    };
    const auto key = [&](uint32_t keysym) {
        const uint8_t code = x.keycode(keysym);
        EXPECT_NE(code, 0) << "no key gives keysym 0x" << std::hex << keysym;
        return code;
    };

    CTextEdit* name = e.ui->toolbar->preset_name.get();
    e.click(name);
    ASSERT_TRUE(name->isBeingEdited());
    const auto name_reads = [&](const std::string& text) {
        return delivered([&] { return name->getEditedText() == text; });
    };
    // The key that gives y on the US layout gives z on the German one,
    // chosen while the window is open.
    const uint8_t y_key = key(XKB_KEY_y);
    x.strike({y_key});
    EXPECT_TRUE(name_reads("y")) << name->getEditedText();
    ASSERT_TRUE(x.set_layout("de")) << "setxkbmap could not set the German layout";
    x.strike({y_key});
    EXPECT_TRUE(name_reads("yz")) << name->getEditedText();
    // AltGr+Q and AltGr+E.
    const uint8_t altgr = key(XKB_KEY_ISO_Level3_Shift);
    x.key_down(altgr);
    x.strike({key(XKB_KEY_q), key(XKB_KEY_e)});
    x.key_up(altgr);
    EXPECT_TRUE(name_reads("yz@€")) << name->getEditedText();
    // Caps Lock: a capital, Shift under it a small letter; then off again.
    const uint8_t caps = key(XKB_KEY_Caps_Lock), shift = key(XKB_KEY_Shift_L);
    x.strike({caps, key(XKB_KEY_a)});
    x.key_down(shift);
    x.strike({key(XKB_KEY_b)});
    x.key_up(shift);
    x.strike({caps, key(XKB_KEY_c)});
    EXPECT_TRUE(name_reads("yz@€Abc")) << name->getEditedText();
    // A dead acute, then e; a dead circumflex, then Space: the accent alone.
    x.strike({key(XKB_KEY_dead_acute), key(XKB_KEY_e)});
    EXPECT_TRUE(name_reads("yz@€Abcé")) << name->getEditedText();
    x.strike({key(XKB_KEY_dead_circumflex), key(XKB_KEY_space), key(XKB_KEY_a)});
    EXPECT_TRUE(name_reads("yz@€Abcé^a")) << name->getEditedText();
    // For a person to look at: the field as the window shows it.
    e.frame()->invalidateDirtyViews();
    const grabbed typed = shown_when_settled(x, on.w, offscreen(e.frame(), on.backing.width, on.backing.height));
    if (!typed.pixels.empty()) write_png(typed, "editor_x11_typed_window");
    x.strike({key(XKB_KEY_Escape)});
    EXPECT_TRUE(delivered([&] { return !name->isBeingEdited(); }));

    // The keypad into Global Contrast: NumLock on gives its digits ...
    const auto contrast = e.param<kv1::cparameter_continuous_v1>("Global Contrast");
    const uint8_t num_lock = key(XKB_KEY_Num_Lock), keypad_enter = key(XKB_KEY_KP_Enter);
    e.click(e.ui->contrast_field);
    ASSERT_TRUE(e.ui->contrast_field->isBeingEdited());
    x.strike({num_lock, key(XKB_KEY_KP_3), key(XKB_KEY_KP_0), keypad_enter});
    EXPECT_TRUE(delivered([&] { return contrast->get_value() == 30.0f; })) << contrast->get_value();
    // ... and with it off, Shift gives the layout's navigation key, which
    // selects as Shift+Left does: the 5 of "45" gives way to a 0.
    x.strike({num_lock});
    e.click(e.ui->contrast_field);
    ASSERT_TRUE(e.ui->contrast_field->isBeingEdited());
    x.strike({key(XKB_KEY_4), key(XKB_KEY_5)});
    x.key_down(shift);
    x.strike({key(XKB_KEY_KP_Left)});
    x.key_up(shift);
    x.strike({key(XKB_KEY_0)});
    EXPECT_TRUE(delivered([&] { return e.ui->contrast_field->getEditedText() == "40"; }))
        << e.ui->contrast_field->getEditedText();
    x.strike({keypad_enter});
    EXPECT_TRUE(delivered([&] { return contrast->get_value() == 40.0f; })) << contrast->get_value();
}

}  // namespace
