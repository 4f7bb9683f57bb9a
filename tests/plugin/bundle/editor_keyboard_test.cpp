// The effect's editor at a person's keyboard, end to end: the built bundle
// in the test host, its editor opened as fxhost --edit opens it, in a window
// on an X server of the test's own. A second client of the server presses
// keys by keycode through XTest (the server keeps the modifiers, the locks
// and the layout's group as it does for a keyboard), clicks, and closes the
// window as a window manager's close button does; the values the editor
// leaves are what the host then holds.
#include "editor_host.h"
#include "fxhost_edit.h"
#include "macos_run_loop.h"
#include "macos_window.h"
#include "own_process.h"
#include "plain_support.h"
#include "x_test_client.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace mac = platform::macos;

namespace {

using namespace editor_host;
using test_support::x_client;

// The server of a case and its second client; the window services connect
// to the display of their first window once per process, so a case that
// uses it runs in its own.
struct desktop {
    test_support::xvfb server{"1920x1080x24"};
    std::optional<plain_support::scoped_env> display;
    std::optional<x_client> x;
    bool up() {
        if (server.name().empty()) return false;
        display.emplace("DISPLAY", server.name().c_str());
        x.emplace(server.name());
        return x->ok();
    }
};

// A person's hands on the server's keyboard and mouse, over the editor's
// X window.
struct hands {
    x_client& x;
    xcb_window_t window;
    uint8_t code(uint32_t keysym) const {
        const uint8_t c = x.keycode(keysym);
        EXPECT_NE(c, 0) << "no key gives keysym 0x" << std::hex << keysym;
        return c;
    }
    void type(std::initializer_list<uint32_t> keysyms) const {
        for (uint32_t k : keysyms) x.strike({code(k)});
    }
    // Keys struck while others are held down.
    void with(std::initializer_list<uint32_t> held, std::initializer_list<uint32_t> keysyms) const {
        for (uint32_t h : held) x.key_down(code(h));
        type(keysyms);
        for (auto h = std::rbegin(held); h != std::rend(held); ++h) x.key_up(code(*h));
    }
    void click(double px, double py) const { x.click(window, px, py); }
};

// Opens the editor as fxhost --edit does and, once its window shows on the
// server, lets `act` type and click into it. The window is then closed by
// the window manager's button, once `settled` holds (at once without one;
// the input travels to the editor before the close) or after two minutes.
// False when the window did not show.
bool edit_on_x(effect& fx, x_client& x, const std::function<void(const hands&)>& act,
               const std::function<bool()>& settled = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    xcb_window_t shown = 0;
    bool acted = false, closed = false;
    mac::set_run_loop_hook([&] {
        if (closed) return;
        mac::window_ref w = editor_window();
        if (!w) return;
        const bool late = std::chrono::steady_clock::now() > deadline;
        if (!shown) {
            const mac::backing_image b = mac::window_backing_image(w);
            shown = x.find_window(b.width, b.height);
            if (!shown && !late) return;
        }
        if (shown && !acted) {
            acted = true;
            x.focus(shown);
            act(hands{x, shown});
        }
        if (settled && !settled() && !late) return;
        closed = true;
        if (shown) {
            x.close(shown);
        } else {
            mac::event close;
            close.kind = mac::event_kind::close_request;
            mac::window_post_event(w, close);
        }
    });
    EXPECT_EQ(fxhost::edit(fx.host, *fx.inst, AEGP_WorldType_8, 64, 48), PF_Err_NONE);
    mac::set_run_loop_hook({});
    return shown != 0;
}

// In the Russian group of a us,ru keyboard the letter keys type Cyrillic,
// and the shortcuts still work through the keys' Latin letters: Ctrl+Z
// undoes, Ctrl+Shift+Z redoes, Ctrl+A selects a field's text.
TEST(HuvolaFxEditorKeys, InACyrillicGroupTheShortcutsStillWork) {
    if (test_process::ran_in_own_process()) return;
    desktop d;
    if (!d.up()) GTEST_SKIP() << "no Xvfb could be started";
    ASSERT_TRUE(d.x->set_layout("us,ru", "grp:caps_toggle")) << "setxkbmap could not set us,ru";
    effect fx;
    fx.set("Global Contrast", "5");
    fx.set("Global Chroma", "20");
    const bool shown = edit_on_x(fx, *d.x, [](const hands& h) {
        h.type({XKB_KEY_ISO_Next_Group});  // Caps Lock: the Russian group
        h.click(value_field_x, contrast_y);
        h.type({XKB_KEY_3, XKB_KEY_0, XKB_KEY_Return});
        h.click(value_field_x, contrast_y);
        h.type({XKB_KEY_6, XKB_KEY_0, XKB_KEY_Return});
        h.with({XKB_KEY_Control_L}, {XKB_KEY_z, XKB_KEY_z});        // back to 5
        h.with({XKB_KEY_Control_L, XKB_KEY_Shift_L}, {XKB_KEY_z});  // forward to 30
        // The click selects everything, End gives that up, Ctrl+A selects
        // it again for the typed value to replace.
        h.click(value_field_x, chroma_y);
        h.type({XKB_KEY_End});
        h.with({XKB_KEY_Control_L}, {XKB_KEY_a});
        h.type({XKB_KEY_7, XKB_KEY_5, XKB_KEY_Return});
    });
    ASSERT_TRUE(shown) << "the editor's window is not on the X server";
    EXPECT_EQ(fx.value_of("Global Contrast"), "30") << "60: Ctrl+Z did not undo; 5: Ctrl+Shift+Z did not redo";
    EXPECT_EQ(fx.value_of("Global Chroma"), "75") << "Ctrl+A did not select the field's text (20 and 75)";
}

// On a German keyboard: a dead key and Space give the accent alone, which
// BackSpace takes back; Shift with the keypad, NumLock off, gives the
// layout's navigation key (Shift+Left selects, no digit is typed); with
// NumLock on the keypad types its digits.
TEST(HuvolaFxEditorKeys, OnAGermanKeyboardDeadKeysAndTheKeypadTypeAsTheLayoutHasThem) {
    if (test_process::ran_in_own_process()) return;
    desktop d;
    if (!d.up()) GTEST_SKIP() << "no Xvfb could be started";
    ASSERT_TRUE(d.x->set_layout("de")) << "setxkbmap could not set the German layout";
    effect fx;
    const bool shown = edit_on_x(fx, *d.x, [](const hands& h) {
        h.click(value_field_x, contrast_y);
        h.type({XKB_KEY_dead_acute, XKB_KEY_space, XKB_KEY_BackSpace, XKB_KEY_3, XKB_KEY_0, XKB_KEY_Tab});
        h.click(value_field_x, luminance_y);
        h.type({XKB_KEY_3, XKB_KEY_0});
        h.with({XKB_KEY_Shift_L}, {XKB_KEY_KP_Left});
        h.type({XKB_KEY_Tab});
        h.click(value_field_x, chroma_y);
        h.type({XKB_KEY_Num_Lock, XKB_KEY_KP_1, XKB_KEY_KP_5, XKB_KEY_KP_Enter, XKB_KEY_Num_Lock});
    });
    ASSERT_TRUE(shown) << "the editor's window is not on the X server";
    EXPECT_EQ(fx.value_of("Global Contrast"), "30") << "the dead key was still waiting";
    EXPECT_EQ(fx.value_of("Global Luminance"), "30") << "Shift with the keypad typed a digit";
    EXPECT_EQ(fx.value_of("Global Chroma"), "15") << "the keypad's digits with NumLock on";
}

// A value typed and committed with Return moves its slider too: after "-30"
// Return and a click elsewhere, the contrast row shows what it shows when
// the editor opens on -30.
TEST(HuvolaFxEditorKeys, AValueCommittedWithReturnMovesItsSlider) {
    if (test_process::ran_in_own_process()) return;
    desktop d;
    if (!d.up()) GTEST_SKIP() << "no Xvfb could be started";
    // The contrast row: its slider and its value field.
    const int left = int(column) + 60, right = int(column) + 315, top = int(contrast_y) - 12,
              bottom = int(contrast_y) + 12;
    const auto row = [&] {
        std::vector<uint32_t> pixels;
        mac::window_ref w = editor_window();
        if (!w) return pixels;
        const mac::backing_image b = mac::window_backing_image(w);
        if (!b.pixels || b.width < right || b.height < bottom) return pixels;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) pixels.push_back(b.pixels[size_t(y) * size_t(b.stride / 4) + size_t(x)]);
        return pixels;
    };
    const std::string screens = plain_support::output_folder() + "/plugin-screens";
    std::filesystem::create_directories(screens);
    effect fx;
    fx.set("Global Contrast", "-30");
    std::vector<uint32_t> opened;
    ASSERT_TRUE(edit_on_x(
        fx, *d.x, [](const hands&) {},
        [&] {
            opened = row();
            const bool drawn = !opened.empty() && opened != std::vector<uint32_t>(opened.size(), opened[0]);
            if (drawn) mac::window_write_png(editor_window(), screens + "/editor_keys_opened_on_-30.png");
            return drawn;
        }));
    ASSERT_FALSE(opened.empty());

    fx.set("Global Contrast", "5");
    bool same = false;
    ASSERT_TRUE(edit_on_x(
        fx, *d.x,
        [](const hands& h) {
            h.click(value_field_x, contrast_y);
            h.type({XKB_KEY_minus, XKB_KEY_3, XKB_KEY_0, XKB_KEY_Return});
            h.click(column + 250, 900);  // the panel below the rows
        },
        [&] {
            same = row() == opened;
            if (same) mac::window_write_png(editor_window(), screens + "/editor_keys_typed_-30.png");
            return same;
        }));
    EXPECT_EQ(fx.value_of("Global Contrast"), "-30");
    EXPECT_TRUE(same) << "the contrast row does not show -30 as when the editor opens on it";
}

}  // namespace
