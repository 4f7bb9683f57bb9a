// With a display, a window is also an X11 window: it shows the backing image
// and its input reaches the same event sink. The test starts a virtual X
// server of its own (Xvfb).
#include "macos_run_loop.h"
#include "macos_window.h"
#include "plain_support.h"
#include "x_test_client.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pm = platform::macos;

TEST(MacosDisplay, WindowShowsItsImageAndTakesInputOnAnXServer) {
    test_support::xvfb server("800x600x24");
    if (server.name().empty()) GTEST_SKIP() << "no Xvfb to run an X server";
    plain_support::scoped_env display("DISPLAY", server.name().c_str());

    // The default screen is the server's.
    ASSERT_EQ(pm::screens().size(), 1u);
    EXPECT_EQ(pm::screens()[0], (pm::rect{0, 0, 800, 600}));

    pm::window_ref w = pm::window_create(pm::rect{10, 20, 64, 32}, pm::style_titled | pm::style_closable,
                                         pm::backing_buffered, false, 0);
    pm::window_set_released_when_closed(w, false);
    std::vector<pm::event> seen;
    pm::window_set_event_sink(w, [&](const pm::event& e) { seen.push_back(e); });
    pm::window_make_key_and_order_front(w);
    pm::backing_image img = pm::window_backing_image(w);
    for (int i = 0; i < img.width * img.height; ++i) img.pixels[i] = 0xFF2080C0u;
    pm::window_flush(w, pm::rect{0, 0, 64, 32});

    // A second client reads the window back and presses a button in it.
    xcb_connection_t* c = xcb_connect(server.name().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_window_t xid = 0;
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
        ASSERT_NE(tree, nullptr);
        const int n = xcb_query_tree_children_length(tree);
        ASSERT_EQ(n, 1);
        xid = xcb_query_tree_children(tree)[0];
        std::free(tree);
    }
    // The library's requests travel on its own connection; ask until the
    // server has carried them out (a bounded number of turns).
    uint32_t pixel = 0;
    for (int i = 0; i < 400 && (pixel & 0xFFFFFFu) != 0x2080C0u; ++i) {
        pm::run_loop_turn();
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xid, 5, 5, 1, 1, ~0u), nullptr);
        if (image && xcb_get_image_data_length(image) >= 4) std::memcpy(&pixel, xcb_get_image_data(image), 4);
        std::free(image);
    }
    EXPECT_EQ(pixel & 0xFFFFFFu, 0x2080C0u);

    xcb_button_press_event_t press{};
    press.response_type = XCB_BUTTON_PRESS;
    press.detail = 1;
    press.event = xid;
    press.event_x = 7;
    press.event_y = 9;
    press.state = XCB_MOD_MASK_SHIFT;
    xcb_send_event(c, 0, xid, XCB_EVENT_MASK_BUTTON_PRESS, reinterpret_cast<const char*>(&press));
    xcb_flush(c);
    xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    std::free(sync);
    for (int i = 0; i < 200 && seen.empty(); ++i) pm::run_loop_turn();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].kind, pm::event_kind::mouse_down);
    EXPECT_EQ(seen[0].buttons, unsigned(pm::button_left));
    EXPECT_EQ(seen[0].modifiers, unsigned(pm::modifier_shift));
    EXPECT_EQ(seen[0].x, 7);
    EXPECT_EQ(seen[0].y, 9);

    // Presses in quick succession at one place count up to a triple click;
    // the next one starts a new count.
    seen.clear();
    press.state = 0;
    press.event_x = press.event_y = 30;
    for (int i = 0; i < 4; ++i)
        xcb_send_event(c, 0, xid, XCB_EVENT_MASK_BUTTON_PRESS, reinterpret_cast<const char*>(&press));
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    for (int i = 0; i < 200 && seen.size() < 4; ++i) pm::run_loop_turn();
    std::vector<int> counts;
    for (const pm::event& e : seen) counts.push_back(e.click_count);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1}));

    pm::window_close(w);
    pm::window_release(w);
    xcb_disconnect(c);
}

// Keys without a character keep their names, as a person presses them on
// the server's keyboard (through XTest): the main keys, the keypad's with
// NumLock off, Shift+Tab's left tab; Ctrl leaves a letter its character.
TEST(MacosDisplay, KeysOfTheServersKeyboardKeepTheirNames) {
    test_support::xvfb server("800x600x24");
    if (server.name().empty()) GTEST_SKIP() << "no Xvfb to run an X server";
    plain_support::scoped_env display("DISPLAY", server.name().c_str());
    pm::window_ref w = pm::window_create(pm::rect{10, 20, 64, 32}, pm::style_titled | pm::style_closable,
                                         pm::backing_buffered, false, 0);
    pm::window_set_released_when_closed(w, false);
    std::vector<pm::event> seen;
    pm::window_set_event_sink(w, [&](const pm::event& e) {
        if (e.kind == pm::event_kind::key_down) seen.push_back(e);
    });
    pm::window_make_key_and_order_front(w);
    test_support::x_client x(server.name());
    ASSERT_TRUE(x.ok());
    const xcb_window_t xid = x.find_window(64, 32);
    ASSERT_NE(xid, 0u);
    x.focus(xid);

    struct row {
        const char* name;
        uint32_t held;  // keysym of a key held down meanwhile, 0 for none
        uint32_t keysym;
        pm::virtual_key key;
        char32_t character;
        unsigned modifiers;
    };
    const row rows[] = {
        {"Return", 0, XKB_KEY_Return, pm::virtual_key::enter, 0, 0},
        {"keypad Enter", 0, XKB_KEY_KP_Enter, pm::virtual_key::keypad_enter, 0, 0},
        {"Delete", 0, XKB_KEY_Delete, pm::virtual_key::delete_forward, 0, 0},
        {"BackSpace", 0, XKB_KEY_BackSpace, pm::virtual_key::back, 0, 0},
        {"Tab", 0, XKB_KEY_Tab, pm::virtual_key::tab, 0, 0},
        {"Shift+Tab", XKB_KEY_Shift_L, XKB_KEY_Tab, pm::virtual_key::tab, 0, pm::modifier_shift},
        {"Escape", 0, XKB_KEY_Escape, pm::virtual_key::escape, 0, 0},
        {"Left", 0, XKB_KEY_Left, pm::virtual_key::left, 0, 0},
        {"Up", 0, XKB_KEY_Up, pm::virtual_key::up, 0, 0},
        {"Right", 0, XKB_KEY_Right, pm::virtual_key::right, 0, 0},
        {"Down", 0, XKB_KEY_Down, pm::virtual_key::down, 0, 0},
        {"keypad Left, NumLock off", 0, XKB_KEY_KP_Left, pm::virtual_key::left, 0, 0},
        {"keypad End, NumLock off", 0, XKB_KEY_KP_End, pm::virtual_key::end, 0, 0},
        {"space", 0, XKB_KEY_space, pm::virtual_key::space, U' ', 0},
        {"Ctrl+A", XKB_KEY_Control_L, XKB_KEY_a, pm::virtual_key::none, U'a', pm::modifier_control},
        {"Shift+A", XKB_KEY_Shift_L, XKB_KEY_a, pm::virtual_key::none, U'A', pm::modifier_shift},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        seen.clear();
        const uint8_t held = r.held ? x.keycode(r.held) : 0, code = x.keycode(r.keysym);
        ASSERT_NE(code, 0);
        if (held) x.key_down(held);
        x.strike({code});
        if (held) x.key_up(held);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (seen.size() < (held ? 2u : 1u) && std::chrono::steady_clock::now() < end) pm::run_loop_turn();
        ASSERT_EQ(seen.size(), held ? 2u : 1u);
        const pm::event& e = seen.back();
        EXPECT_EQ(e.key, r.key);
        EXPECT_EQ(uint32_t(e.character), uint32_t(r.character));
        EXPECT_EQ(e.modifiers, r.modifiers);
    }
    pm::window_close(w);
    pm::window_release(w);
}
