// Windows, their content views, events and backing images, headless.
#include "macos_internal.h"
#include "macos_run_loop.h"
#include "macos_window.h"
#include "plain_support.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace pm = platform::macos;
namespace pd = platform::macos::detail;

namespace {

// Every test window starts at (10, 20) on screen 0, titled and closable; closable matters because
// only such a window closes on a close request.
pm::window_ref make_window(double w = 40, double h = 30) {
    return pm::window_create(pm::rect{10, 20, w, h}, pm::style_titled | pm::style_closable, pm::backing_buffered, false,
                             0);
}

}  // namespace

// A released handle stays a plain value that may still be passed to every call: each query must
// answer as for no window, and each change must be ignored.
TEST(MacosWindow, ReleasedWindowActsAsNone) {
    pm::window_ref w = make_window();
    pm::window_ref parent = make_window();
    pm::window_add_child(parent, w);
    pm::window_make_key_and_order_front(w);
    ASSERT_TRUE(pm::window_is_visible(w));
    ASSERT_EQ(pm::key_window(), w);
    pm::view_ref view = pm::window_content_view(w);
    ASSERT_EQ(pm::view_window(view), w);
    pm::window_release(w);

    EXPECT_FALSE(pm::window_exists(w));
    EXPECT_FALSE(pm::window_is_visible(w));
    // The released window was key; its parent was never ordered front, so the key falls to no
    // window at all.
    EXPECT_EQ(pm::key_window(), nullptr);
    EXPECT_EQ(pm::view_window(view), nullptr);
    EXPECT_EQ(pm::window_content_view(w), nullptr);
    EXPECT_EQ(pm::window_backing_image(w).pixels, nullptr);
    EXPECT_TRUE(pm::window_frame(w).empty());
    // Changes on a gone window do nothing and do not crash.
    pm::window_set_title(w, "x");
    pm::window_make_key_and_order_front(w);
    pm::window_close(w);
    pm::window_release(w);
    pm::window_post_event(w, pm::event{});
    // Posting to the gone window queued nothing, so the delivery reports none.
    EXPECT_EQ(pm::deliver_pending_events(), 0);
    // A view id is never taken for a window, nor a window id for a view.
    EXPECT_FALSE(pm::window_exists(reinterpret_cast<pm::window_ref>(pm::window_content_view(parent))));
    EXPECT_EQ(pm::view_window(reinterpret_cast<pm::view_ref>(parent)), nullptr);
    pm::window_release(parent);
}

TEST(MacosWindow, CloseHidesForGoodAndReleasesOnlyWhenAsked) {
    struct row {
        bool released_when_closed;
        bool exists_after_close;
    };
    // When released on close, the close destroys the window; otherwise the window survives hidden
    // and is released here by hand.
    for (const row r : {row{true, false}, row{false, true}}) {
        SCOPED_TRACE(r.released_when_closed);
        pm::window_ref w = make_window();
        pm::window_set_released_when_closed(w, r.released_when_closed);
        pm::window_make_key_and_order_front(w);
        pm::window_close(w);
        EXPECT_EQ(pm::window_exists(w), r.exists_after_close);
        EXPECT_FALSE(pm::window_is_visible(w));
        pm::window_make_key_and_order_front(w);  // a closed window stays hidden
        EXPECT_FALSE(pm::window_is_visible(w));
        if (r.exists_after_close) pm::window_release(w);
        // Either way the handle is gone now, after the close or after the manual release.
        EXPECT_FALSE(pm::window_exists(w));
    }
}

TEST(MacosWindow, KeyReturnsToTheVisibleParent) {
    pm::window_ref main = make_window(), dialog = make_window(), other = make_window();
    pm::window_make_key_and_order_front(main);
    pm::window_add_child(main, dialog);
    pm::window_make_key_and_order_front(dialog);
    ASSERT_EQ(pm::key_window(), dialog);
    // The dialog was key and its parent main is visible, so the key goes back to main.
    pm::window_close(dialog);  // released when closed
    EXPECT_EQ(pm::key_window(), main);
    // A window without a parent leaves no key window behind.
    pm::window_make_key_and_order_front(other);
    pm::window_order_out(other);
    EXPECT_EQ(pm::key_window(), nullptr);
    // Nor does a child whose parent is hidden.
    pm::window_ref child = make_window();
    pm::window_add_child(other, child);
    pm::window_make_key_and_order_front(child);
    // other was ordered out, so the key cannot return to it when its child is released.
    pm::window_release(child);
    EXPECT_EQ(pm::key_window(), nullptr);
    pm::window_release(main);
    pm::window_release(other);
}

// A window from which another takes the keyboard is told so, once; also
// while a modal dialog drops the input of every other window. A window that
// goes away shows nothing any more and is not told.
TEST(MacosWindow, AWindowAnotherTakesTheKeyboardFromIsTold) {
    pm::window_ref main = make_window(), dialog = make_window();
    // The dialog is kept after closing, so the steps below can show it and make it key again.
    pm::window_set_released_when_closed(dialog, false);
    pm::window_add_child(main, dialog);
    std::vector<std::string> told;
    for (pm::window_ref w : {main, dialog})
        pm::window_set_event_sink(w, [&told, w, main](const pm::event& e) {
            const std::string name = w == main ? "main" : "dialog";
            if (e.kind == pm::event_kind::resigned_key) told.push_back(name);
            if (e.kind == pm::event_kind::mouse_down) told.push_back(name + " pressed");
        });
    // Start with main as key, its events delivered and the record cleared, so each step below sees
    // only what it caused.
    pm::window_make_key_and_order_front(main);
    pm::deliver_pending_events();
    told.clear();
    struct step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> told;
    };
    // main is told only when the key moves off it, to the dialog or to no window. Hiding or
    // closing the key dialog gives the key back to main and tells nobody, and making main key
    // again while it is already key tells nothing.
    const step steps[] = {
        {"the same window again", [&] { pm::window_make_key_and_order_front(main); }, {}},
        {"a dialog ordered front", [&] { pm::window_make_key_and_order_front(dialog); }, {"main"}},
        {"the dialog hidden", [&] { pm::window_order_out(dialog); }, {}},
        {"the host's choice", [&] { pm::set_key_window(dialog); }, {"main"}},
        {"the dialog closed", [&] { pm::window_close(dialog); }, {}},
        {"no key window", [&] { pm::set_key_window(nullptr); }, {"main"}},
    };
    for (const step& st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        pm::deliver_pending_events();
        EXPECT_EQ(told, st.told);
        told.clear();
    }
    // While a drawn dialog takes all input, the window below still learns
    // that it lost the keyboard; a click on it is dropped.
    pm::window_ref modal = make_window();
    pm::window_make_key_and_order_front(main);
    // Installs modal as the dialog that takes all input and returns the one before it; that one is
    // restored below, so later tests run as before.
    const pm::window_ref before = pd::swap_modal_dialog(modal);
    pm::window_make_key_and_order_front(modal);
    // The click on main is dropped, so told holds only main's resigned_key from ordering modal
    // front.
    pm::window_post_event(main, pm::event{pm::event_kind::mouse_down});
    pm::deliver_pending_events();
    EXPECT_EQ(told, std::vector<std::string>{"main"});
    pd::swap_modal_dialog(before);
    pm::window_release(modal);
    pm::window_release(dialog);
    pm::window_release(main);
}

TEST(MacosWindow, OrderOutKeepsTheWindow) {
    pm::window_ref w = make_window();
    pm::window_make_key_and_order_front(w);
    pm::window_order_out(w);
    EXPECT_FALSE(pm::window_is_visible(w));
    // order_out hides the window without releasing it; with no visible parent, no key window
    // remains.
    EXPECT_EQ(pm::key_window(), nullptr);
    pm::window_make_key_and_order_front(w);
    EXPECT_TRUE(pm::window_is_visible(w));
    pm::window_release(w);
}

TEST(MacosWindow, FrameIsRelativeToItsScreenAndCentres) {
    pm::set_screens({pm::rect{0, 0, 1440, 900}, pm::rect{1440, 0, 1920, 1080}});
    pm::window_ref w =
        pm::window_create(pm::rect{100, 50, 1295, 691}, pm::style_titled, pm::backing_buffered, false, 1);
    // Screen 1 starts at x = 1440, so the frame's x of 100 becomes 1540; y stays 50 because both
    // screens start at y = 0.
    EXPECT_EQ(pm::window_frame(w), (pm::rect{1540, 50, 1295, 691}));
    // The backing image has the frame's size in pixels.
    EXPECT_EQ(pm::window_backing_image(w).width, 1295);
    EXPECT_EQ(pm::window_backing_image(w).height, 691);
    pm::window_center(w);
    // Centred within screen 1: (1920 − 1295) / 2 = 312.5 and (1080 − 691) / 2 = 194.5, expected as
    // 312 and 194.
    EXPECT_EQ(pm::window_frame(w), (pm::rect{1440 + 312, 194, 1295, 691}));
    pm::window_release(w);
    // An index beyond the list means the main screen.
    w = pm::window_create(pm::rect{1, 2, 3, 4}, 0, pm::backing_buffered, false, 7);
    EXPECT_EQ(pm::window_screen(w), 0);
    EXPECT_EQ(pm::window_frame(w), (pm::rect{1, 2, 3, 4}));
    pm::window_release(w);
    // Restores the default list, so later tests see a single screen again.
    pm::reset_screens();
    EXPECT_EQ(pm::screens(), (std::vector<pm::rect>{pm::rect{0, 0, 1920, 1080}})) << "no display: one HD screen";
}

// Posted events wait in a queue until the run loop turns; the turn delivers them in posting order
// and returns true when it delivered any.
TEST(MacosWindow, EventsReachTheSinkOnTheRunLoopInOrder) {
    pm::window_ref w = make_window();
    std::vector<pm::event_kind> seen;
    pm::window_set_event_sink(w, [&](const pm::event& e) {
        seen.push_back(e.kind);
        // A sink may post again; that event arrives in the same delivery.
        if (e.kind == pm::event_kind::mouse_down) {
            pm::event up;
            up.kind = pm::event_kind::mouse_up;
            // This event is appended behind key_down, so it arrives third, still within this turn.
            pm::window_post_event(w, up);
        }
    });
    pm::event down;
    down.kind = pm::event_kind::mouse_down;
    pm::event key;
    key.kind = pm::event_kind::key_down;
    pm::window_post_event(w, down);
    pm::window_post_event(w, key);
    EXPECT_TRUE(seen.empty());  // nothing arrives before the loop turns
    EXPECT_TRUE(pm::run_loop_turn(0));
    EXPECT_EQ(seen, (std::vector<pm::event_kind>{pm::event_kind::mouse_down, pm::event_kind::key_down,
                                                 pm::event_kind::mouse_up}));
    pm::window_release(w);
}

TEST(MacosWindow, CloseRequestClosesAClosableWindowAfterTheSink) {
    for (unsigned style : {unsigned(pm::style_titled | pm::style_closable), unsigned(pm::style_titled)}) {
        pm::window_ref w = pm::window_create(pm::rect{0, 0, 10, 10}, style, pm::backing_buffered, false, 0);
        // The window is kept when closed, so the handle can still be queried and released
        // afterwards.
        pm::window_set_released_when_closed(w, false);
        pm::window_make_key_and_order_front(w);
        bool visible_in_sink = false;
        pm::window_set_event_sink(w, [&](const pm::event&) { visible_in_sink = pm::window_is_visible(w); });
        pm::event close;
        close.kind = pm::event_kind::close_request;
        pm::window_post_event(w, close);
        pm::deliver_pending_events();
        // The sink ran while the window was still shown, because the close follows the sink.
        EXPECT_TRUE(visible_in_sink);
        EXPECT_EQ(pm::window_is_visible(w), !(style & pm::style_closable));
        pm::window_release(w);
    }
}

TEST(MacosWindow, BackingImageWritesAsPng) {
    plain_support::temp_dir dir;
    pm::window_ref w = make_window(3, 2);
    pm::backing_image img = pm::window_backing_image(w);
    ASSERT_NE(img.pixels, nullptr);
    // 3 pixels × 4 bytes = 12 bytes per row.
    ASSERT_EQ(img.stride, 12);
    // Pixels are 0xAARRGGBB with premultiplied colour; index 5 is row 1, column 2.
    img.pixels[0] = 0xFFFF0000u;  // opaque red
    img.pixels[1] = 0x80400000u;  // half-covered red, premultiplied
    img.pixels[5] = 0xFF0000FFu;  // opaque blue, last pixel
    pm::window_flush(w, pm::rect{0, 0, 3, 2});
    EXPECT_EQ(pm::window_flush_count(w), 1);
    const std::string path = dir.file("w.png");
    ASSERT_TRUE(pm::window_write_png(w, path));

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
    png.format = PNG_FORMAT_RGBA;
    // RGBA for 3 × 2 pixels takes 24 bytes.
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, px.data(), 0, nullptr));
    ASSERT_EQ(png.width, 3u);
    ASSERT_EQ(png.height, 2u);
    // PNG stores straight alpha: the second pixel, with alpha 0x80 = 128 and red 0x40 = 64,
    // becomes red 64 × 255 / 128 = 127.5, expected as 128.
    EXPECT_EQ(std::vector<unsigned char>(px.begin(), px.begin() + 8),
              (std::vector<unsigned char>{255, 0, 0, 255, 128, 0, 0, 128}));
    EXPECT_EQ(std::vector<unsigned char>(px.end() - 4, px.end()), (std::vector<unsigned char>{0, 0, 255, 255}));
    pm::window_release(w);
    // A released window has no image to write.
    EXPECT_FALSE(pm::window_write_png(w, path));
}

TEST(MacosWindow, ApplicationLoadCounts) {
    // The starting value is read first because earlier tests in the process may already have
    // counted loads; each call adds exactly one.
    const int before = pm::application_load_count();
    EXPECT_TRUE(pm::application_load());
    EXPECT_EQ(pm::application_load_count(), before + 1);
}
