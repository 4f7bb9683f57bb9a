/*
 * Drives an X server from a test as a separate XCB client. It finds top-level windows by size,
 * reads their pixels, sends synthetic clicks, keys and close requests, injects key presses through
 * XTEST, and switches the layout by running setxkbmap. Most calls end with sync, a round trip that
 * returns only after the server has handled everything sent before it. Keysyms are mapped to
 * keycodes from the server's current mapping on every call, so a layout change applies to later
 * keys.
 */
#include "x_test_client.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace test_support {

// xcb_connect returns a connection object even when it fails, which is why ok checks its error
// state as well as null.
x_client::x_client(const std::string& display) : display_(display), c(xcb_connect(display.c_str(), nullptr)) {}

x_client::~x_client() {
    xcb_disconnect(c);
}

bool x_client::ok() const {
    return c && !xcb_connection_has_error(c);
}

std::vector<xcb_window_t> x_client::windows(int width, int height) {
    std::vector<xcb_window_t> found;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Only direct children of the first screen's root are looked at. The server lists them in
    // stacking order, bottom first.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        // A window counts only when both replies arrived, its size matches exactly and it is
        // viewable. Freeing a null reply does nothing.
        if (g && a && g->width == width && g->height == height && a->map_state == XCB_MAP_STATE_VIEWABLE)
            found.push_back(children[i]);
        std::free(g);
        std::free(a);
    }
    std::free(tree);
    return found;
}

xcb_window_t x_client::find_window(int width, int height) {
    const std::vector<xcb_window_t> found = windows(width, height);
    // The last match is the topmost in stacking order; 0 means no window matched.
    return found.empty() ? 0 : found.back();
}

std::vector<uint32_t> x_client::grab(xcb_window_t w, int width, int height) {
    std::vector<uint32_t> pixels;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, uint16_t(width), uint16_t(height), ~0u), nullptr);
    if (!reply) return pixels;
    // Pixels are copied only when the reply has exactly four bytes per pixel; for example 1920 ×
    // 1080 gives 8294400 bytes. Any other length gives an empty vector. The top byte is then
    // cleared so that only the 24 colour bits compare.
    if (size_t(xcb_get_image_data_length(reply)) == size_t(width) * size_t(height) * 4) {
        pixels.resize(size_t(width) * size_t(height));
        std::memcpy(pixels.data(), xcb_get_image_data(reply), pixels.size() * 4);
        for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    }
    std::free(reply);
    return pixels;
}

uint32_t x_client::pixel(xcb_window_t w, int x, int y) {
    uint32_t p = 0;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
    if (image && xcb_get_image_data_length(image) >= 4) std::memcpy(&p, xcb_get_image_data(image), 4);
    std::free(image);
    return p & 0xFFFFFFu;
}

void x_client::click(xcb_window_t w, double x, double y) {
    // A press and then a release of button 1, sent straight to w as synthetic events. The release
    // carries the button-1 mask in state because the button is down at that moment.
    for (uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t e{};
        e.response_type = type;
        e.detail = 1;
        e.event = w;
        e.same_screen = 1;
        e.event_x = int16_t(x);
        e.event_y = int16_t(y);
        e.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        xcb_send_event(c, 0, w, type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char*>(&e));
    }
    sync();
}

void x_client::key(xcb_window_t w, uint32_t keysym, bool shift) {
    xcb_key_press_event_t e{};
    e.response_type = XCB_KEY_PRESS;
    e.detail = keycode(keysym);
    e.event = w;
    e.same_screen = 1;
    e.state = shift ? XCB_MOD_MASK_SHIFT : 0;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char*>(&e));
    sync();
}

void x_client::type(xcb_window_t w, const std::string& text) {
    for (char ch : text) {
        // An upper-case ASCII letter is sent as its lower-case keysym with shift; any other char
        // is passed on as its own value.
        const bool upper = ch >= 'A' && ch <= 'Z';
        key(w, uint32_t(upper ? ch - 'A' + 'a' : ch), upper);
    }
}

void x_client::sync() {
    // The get-input-focus reply comes back only after the server has handled every earlier
    // request; the reply itself is discarded.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The server's mapping as it is now (a layout set since changes it): the
// first key that gives the keysym without AltGr (the core mapping lists
// levels one and two of the first two groups first), else the first key
// that gives it at all: a German dead circumflex is the key left of 1, not
// AltGr with the A umlaut's key.
uint8_t x_client::keycode(uint32_t keysym) const {
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The keysym table of every keycode from min to max, with keysyms_per_keycode entries per
    // code.
    xcb_get_keyboard_mapping_reply_t* km = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    if (!km) return 0;
    const int per_code = km->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(km);
    const int count = xcb_get_keyboard_mapping_keysyms_length(km);
    uint8_t found = 0;
    // Two passes: the first looks only at the first four columns of each key, the second at all of
    // them. With per_code 7, entry 23 is key 3, column 2, so it matches on the first pass and
    // gives min_keycode + 3. If nothing matches the result stays 0.
    for (const int levels : {std::min(per_code, 4), per_code})
        for (int i = 0; per_code > 0 && i < count && !found; ++i)
            if (i % per_code < levels && syms[i] == keysym) found = uint8_t(setup->min_keycode + i / per_code);
    std::free(km);
    return found;
}

void x_client::focus(xcb_window_t w) {
    // If w goes away, focus reverts to the pointer root.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    sync();
}

void x_client::key_down(uint8_t code) {
    // Unlike key and click, XTEST input goes through the server's own input path, as a real
    // keyboard's does, to whichever window has focus.
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void x_client::key_up(uint8_t code) {
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void x_client::strike(const std::vector<uint8_t>& codes) {
    for (uint8_t code : codes) {
        key_down(code);
        key_up(code);
    }
}

void x_client::close(xcb_window_t w) {
    const auto atom = [this](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    };
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    // The window-manager close request: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW.
    // An atom that cannot be interned becomes XCB_NONE.
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    sync();
}

bool x_client::set_layout(const std::string& layout, const std::string& option) {
    // The empty option first clears the options of an earlier layout.
    std::vector<const char*> argv = {"setxkbmap", "-display", display_.c_str(), "-layout", layout.c_str(),
                                     "-option",   ""};
    if (!option.empty()) argv.insert(argv.end(), {"-option", option.c_str()});
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // setxkbmap's standard output goes to /dev/null; its standard error is inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, "setxkbmap", &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // The wait is retried when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    sync();
    // The result is true only when setxkbmap exited normally with status 0; the sync before it
    // lets the server finish the layout change first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test_support
