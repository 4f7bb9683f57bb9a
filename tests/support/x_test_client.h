#pragma once
// A second client of a test's X server: finds the windows the code under
// test shows, reads their pixels and sends them key presses and clicks as a
// person's input: synthetic events, which reach the window as real ones do,
// or a keyboard's own presses through the server (XTest), whose modifiers,
// locks and layout the server keeps as it does for a person.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

class x_client {
public:
    explicit x_client(const std::string& display);
    ~x_client();
    x_client(const x_client&) = delete;
    x_client& operator=(const x_client&) = delete;
    bool ok() const;

    // The mapped top-level windows of that size, oldest first.
    std::vector<xcb_window_t> windows(int width, int height);
    // The last of them, or 0.
    xcb_window_t find_window(int width, int height);

    // 0x00RRGGBB per pixel, rows without gaps; empty when it cannot be read.
    std::vector<uint32_t> grab(xcb_window_t w, int width, int height);
    uint32_t pixel(xcb_window_t w, int x, int y);

    // A press and a release of the left button at (x, y) of the window.
    void click(xcb_window_t w, double x, double y);
    // A key press of a keysym (a Latin-1 character or a key's keysym such as
    // 0xff0d for Return), with Shift for the upper case.
    void key(xcb_window_t w, uint32_t keysym, bool shift = false);
    // Key presses of the characters (ASCII letters, digits, space).
    void type(xcb_window_t w, const std::string& text);

    // The keyboard, through the server: the window takes the keyboard's
    // input, then keys go down and up as a person's do (the server adds the
    // held modifiers, Caps Lock and NumLock, the layout's group). Keys are
    // named by a keysym of the server's current layout; 0 when none has it.
    void focus(xcb_window_t w);
    uint8_t keycode(uint32_t keysym) const;
    void key_down(uint8_t code);
    void key_up(uint8_t code);
    // A press and a release of each key in turn.
    void strike(const std::vector<uint8_t>& codes);
    // Another keyboard layout on the server (setxkbmap), as a person's
    // desktop sets it: "de", or groups "us,ru" with an option that switches
    // them ("grp:caps_toggle"); true when it took.
    bool set_layout(const std::string& layout, const std::string& option = "");

    // The window manager's close button: WM_DELETE_WINDOW to the window.
    void close(xcb_window_t w);

    // Returns once the server has handled every request sent so far.
    void sync();

private:
    std::string display_;
    xcb_connection_t* c;
};

}  // namespace test_support
