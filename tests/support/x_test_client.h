#pragma once
// A second client of a test's X server: finds the windows the code under
// test shows, reads their pixels and sends them key presses and clicks as a
// person's input (synthetic events, which reach the window as real ones do).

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

    // Returns once the server has handled every request sent so far.
    void sync();

private:
    uint8_t keycode(uint32_t keysym) const;
    xcb_connection_t* c;
    int min_keycode = 0, per_code = 0;
    std::vector<xcb_keysym_t> keysyms;
};

}  // namespace test_support
