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
#include <optional>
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

// A window on an X server of the test's own that has the keyboard's focus,
// the key presses it took, and a second client of the server that presses
// keys as a keyboard does.
struct keyboard_window {
    test_support::xvfb server{"800x600x24"};
    std::optional<plain_support::scoped_env> display;
    pm::window_ref w = nullptr;
    std::vector<pm::event> seen;  // key_down events
    std::optional<test_support::x_client> x;

    bool server_runs() const { return !server.name().empty(); }
    bool focused() {
        display.emplace("DISPLAY", server.name().c_str());
        w = pm::window_create(pm::rect{10, 20, 64, 32}, pm::style_titled | pm::style_closable, pm::backing_buffered,
                              false, 0);
        pm::window_set_released_when_closed(w, false);
        pm::window_set_event_sink(w, [this](const pm::event& e) {
            if (e.kind == pm::event_kind::key_down) seen.push_back(e);
        });
        pm::window_make_key_and_order_front(w);
        x.emplace(server.name());
        if (!x->ok()) return false;
        const xcb_window_t xid = x->find_window(64, 32);
        if (!xid) return false;
        x->focus(xid);
        return true;
    }
    ~keyboard_window() {
        if (!w) return;
        pm::window_close(w);
        pm::window_release(w);
    }
};

// Keys without a character keep their names, as a person presses them on
// the server's keyboard (through XTest): the main keys, the keypad's with
// NumLock off, Shift+Tab's left tab; Ctrl leaves a letter its character.
TEST(MacosDisplay, KeysOfTheServersKeyboardKeepTheirNames) {
    keyboard_window k;
    if (!k.server_runs()) GTEST_SKIP() << "no Xvfb to run an X server";
    ASSERT_TRUE(k.focused()) << "the window is not on the X server";
    test_support::x_client& x = *k.x;
    std::vector<pm::event>& seen = k.seen;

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
}

// What keys type under a layout, as the desktop's other programs have them:
// every press goes through the compose table (a dead key and Space give the
// accent alone, a result of two characters types both, a key that continues
// no sequence ends it and types on its own), Shift on the keypad
// with NumLock off gives the layout's navigation key, and where the active
// group types another script the key's Latin letter is there for shortcuts
// while the text keeps the group's own character.
TEST(MacosDisplay, KeysTypeAsTheLayoutAndTheComposeTableGiveThem) {
    keyboard_window k;
    if (!k.server_runs()) GTEST_SKIP() << "no Xvfb to run an X server";
    ASSERT_TRUE(k.focused()) << "the window is not on the X server";
    test_support::x_client& x = *k.x;
    std::vector<pm::event>& seen = k.seen;

    // One key, with the keys of `held` down around it.
    struct press {
        std::vector<uint32_t> held;
        uint32_t keysym;
    };
    // A key press as the window takes it.
    struct typed {
        char32_t character;
        char32_t shortcut;
        pm::virtual_key key;
        unsigned modifiers;
    };
    struct row {
        const char* name;
        const char* layout;
        const char* option;
        std::vector<press> presses;
        std::vector<typed> expected;   // the key-down events with a character or a name
        size_t second_characters = 0;  // key-down events beyond one per press: composed results' further characters
    };
    const uint32_t next_group = XKB_KEY_ISO_Next_Group;
    const row rows[] = {
        {"Cyrillic group: Ctrl+Z and Z",
         "us,ru",
         "grp:caps_toggle",
         {{{}, next_group}, {{XKB_KEY_Control_L}, XKB_KEY_z}, {{}, XKB_KEY_z}, {{}, next_group}},
         {{U'я', U'z', pm::virtual_key::none, pm::modifier_control}, {U'я', U'z', pm::virtual_key::none, 0}}},
        {"Cyrillic group: Ctrl+Shift+Z",
         "us,ru",
         "grp:caps_toggle",
         {{{}, next_group}, {{XKB_KEY_Control_L, XKB_KEY_Shift_L}, XKB_KEY_z}, {{}, next_group}},
         {{U'Я', U'Z', pm::virtual_key::none, pm::modifier_control | pm::modifier_shift}}},
        {"Latin group: no shortcut letter of its own",
         "us,ru",
         "grp:caps_toggle",
         {{{XKB_KEY_Control_L}, XKB_KEY_z}, {{}, XKB_KEY_1}},
         {{U'z', 0, pm::virtual_key::none, pm::modifier_control}, {U'1', 0, pm::virtual_key::none, 0}}},
        {"dead acute, Space",
         "de",
         "",
         {{{}, XKB_KEY_dead_acute}, {{}, XKB_KEY_space}},
         {{U'\'', 0, pm::virtual_key::none, 0}}},
        {"dead circumflex, Space, a",
         "de",
         "",
         {{{}, XKB_KEY_dead_circumflex}, {{}, XKB_KEY_space}, {{}, XKB_KEY_a}},
         {{U'^', 0, pm::virtual_key::none, 0}, {U'a', 0, pm::virtual_key::none, 0}}},
        {"dead acute, then a key of no sequence: that key alone",
         "de",
         "",
         {{{}, XKB_KEY_dead_acute}, {{}, XKB_KEY_3}, {{}, XKB_KEY_dead_acute}, {{}, XKB_KEY_Return}},
         {{U'3', 0, pm::virtual_key::none, 0}, {0, 0, pm::virtual_key::enter, 0}}},
        {"Space alone", "de", "", {{{}, XKB_KEY_space}}, {{U' ', 0, pm::virtual_key::space, 0}}},
        {"dead acute, then a Cyrillic a: two characters",
         "de,ru",
         "grp:caps_toggle",
         {{{}, XKB_KEY_dead_acute}, {{}, next_group}, {{}, XKB_KEY_Cyrillic_a}, {{}, next_group}},
         {{U'а', 0, pm::virtual_key::none, 0}, {U'\u0301', 0, pm::virtual_key::none, 0}},
         1},
        {"Shift with the keypad, NumLock off: the navigation key",
         "us",
         "",
         {{{XKB_KEY_Shift_L}, XKB_KEY_KP_Left}, {{XKB_KEY_Shift_L}, XKB_KEY_KP_Home}},
         {{0, 0, pm::virtual_key::left, pm::modifier_shift}, {0, 0, pm::virtual_key::home, pm::modifier_shift}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(x.set_layout(r.layout, r.option)) << "setxkbmap could not set " << r.layout;
        seen.clear();
        size_t downs = 0;
        for (const press& p : r.presses) {
            // The key of a keysym in any group of the layout.
            const uint8_t code = x.keycode(p.keysym);
            ASSERT_NE(code, 0) << "no key gives keysym 0x" << std::hex << p.keysym;
            for (uint32_t h : p.held) x.key_down(x.keycode(h));
            x.strike({code});
            for (auto h = p.held.rbegin(); h != p.held.rend(); ++h) x.key_up(x.keycode(*h));
            downs += p.held.size() + 1;
        }
        // Every press arrives, and each further character of a composed
        // result as one more.
        const size_t events = downs + r.second_characters;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (seen.size() < events && std::chrono::steady_clock::now() < end) pm::run_loop_turn();
        ASSERT_EQ(seen.size(), events);
        std::vector<typed> got;
        for (const pm::event& e : seen)
            if (e.character || e.key != pm::virtual_key::none)
                got.push_back({e.character, e.shortcut, e.key, e.modifiers});
        ASSERT_EQ(got.size(), r.expected.size()) << [&] {
            std::string all;
            for (const typed& t : got) all += std::to_string(uint32_t(t.character)) + " ";
            return all;
        }();
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(uint32_t(got[i].character), uint32_t(r.expected[i].character));
            EXPECT_EQ(uint32_t(got[i].shortcut), uint32_t(r.expected[i].shortcut));
            EXPECT_EQ(got[i].key, r.expected[i].key);
            EXPECT_EQ(got[i].modifiers, r.expected[i].modifiers);
        }
    }
}
