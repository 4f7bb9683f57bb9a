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
#include "macos_run_loop.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <functional>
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

TEST(EditorX11Window, ShowsTheOffscreenPixelsAfterOpeningAndAfterAClick) {
    // The window services connect to the display of their first window, once
    // per process: no window of another case may come first.
    if (test_process::ran_in_own_process()) return;
    test_support::xvfb server("1920x1080x24");
    if (server.name().empty()) GTEST_SKIP() << "no Xvfb could be started";
    // Before the first window: the window services connect to the display once.
    plain_support::scoped_env display("DISPLAY", server.name().c_str());
    x_client x(server.name());
    ASSERT_TRUE(x.ok());

    editor e(1920, 1080);
    ASSERT_TRUE(e.frame());
    kv1::image picture;
    std::vector<uint8_t> pixels;
    editor_test::fill_test_image(picture, pixels, 640, 360);
    e.ui->set_preview_image(picture);
    e.ui->idle();
    e.frame()->invalidateDirtyViews();

    const mac::backing_image backing = mac::window_backing_image(static_cast<mac::window_ref>(e.window->ns_window));
    ASSERT_GT(backing.width, 1000);
    const xcb_window_t w = x.find_window(backing.width, backing.height);
    ASSERT_NE(w, 0u) << "the editor's window is not on the X server";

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

}  // namespace
