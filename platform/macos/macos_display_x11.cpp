// The X11 twin of each visible window, through xcb: the backing image is put
// into it on every flush and expose, and its input comes back as events into
// the same sink that tests feed. Without DISPLAY (or without a server) every
// call here does nothing and the windows are headless.
//
// Keys are translated as the desktop's own toolkits do, with xkbcommon: the
// server's keymap, read anew whenever it changes, and the modifiers, lock
// and group of each key event give its keysym and character; every press
// goes through the locale's compose table, and shortcuts get the key's Latin
// letter where the active group types another script.
#include "macos_internal.h"
#include "utf8_text.h"

#include <xcb/xcb.h>
// xcb's XKB header names a field "explicit", which C++ keeps for itself.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-names.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform::macos::detail::display {

namespace {

struct connection_state {
    std::mutex mutex;        // guards the connecting; taken after the state's mutex, never before
    bool attempted = false;  // a connection to `display_name` was tried
    std::string display_name;
    int x11_windows = 0;  // X11 twins alive on the connection
    xcb_connection_t* conn = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_atom_t wm_protocols = 0, wm_delete = 0, net_wm_name = 0, utf8 = 0, wm_transient_for = 0;
    // The keyboard: the server's keymap (null without the XKB extension, and
    // then keys give nothing) and whether it is to be read (anew) at the next
    // key, the code of XKB's events, and the dead-key sequence under way.
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    bool keymap_changed = false;
    int32_t keyboard_device = -1;
    uint8_t xkb_first_event = 0;
    xkb_compose_table* compose_table = nullptr;
    xkb_compose_state* compose = nullptr;
    bool compose_tried = false;
    // Double and triple clicks.
    uint32_t last_press_window = 0;
    int last_button = 0;
    int click_count = 0;
    std::chrono::steady_clock::time_point last_press_time;
    int16_t last_x = 0, last_y = 0;
};

connection_state& x() {
    static connection_state* s = new connection_state;
    return *s;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : 0;
    std::free(r);
    return atom;
}

// True when the server of the connection has gone (a test's server that
// ended; the next may come up under the same display name).
bool lost(xcb_connection_t* c) {
    if (!c) return false;
    if (xcb_connection_has_error(c)) return true;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR)) return true;
    // Readable: an event, or the end of the stream.
    char byte;
    return ::recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// The server's keymap as it is now; the old one goes (with a dead-key
// sequence under way: it belonged to the old map).
void read_keymap(connection_state& s) {
    s.keymap_changed = false;
    if (!s.xkb || s.keyboard_device < 0) return;
    if (xkb_keymap* fresh =
            xkb_x11_keymap_new_from_device(s.xkb, s.conn, s.keyboard_device, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
        xkb_keymap_unref(s.keymap);
        s.keymap = fresh;
    }
    if (s.compose) xkb_compose_state_reset(s.compose);
}

void release_keyboard(connection_state& s) {
    xkb_compose_state_unref(s.compose);
    xkb_compose_table_unref(s.compose_table);
    xkb_keymap_unref(s.keymap);
    xkb_context_unref(s.xkb);
    s.compose = nullptr;
    s.compose_table = nullptr;
    s.compose_tried = false;
    s.keymap = nullptr;
    s.keymap_changed = false;
    s.xkb = nullptr;
    s.keyboard_device = -1;
    s.xkb_first_event = 0;
}

// Sets up XKB on a new connection and asks for the events that say the
// keymap changed (another layout chosen while a window is open).
void setup_keyboard(connection_state& s) {
    if (!xkb_x11_setup_xkb_extension(s.conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &s.xkb_first_event,
                                     nullptr))
        return;
    s.keyboard_device = xkb_x11_get_core_keyboard_device_id(s.conn);
    s.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (s.keyboard_device < 0 || !s.xkb) {
        release_keyboard(s);
        return;
    }
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const uint16_t parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
                           XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
                           XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events(s.conn, xcb_xkb_device_spec_t(s.keyboard_device), events, 0, events, parts, parts, nullptr);
    // Read at the first key: a window nobody types into needs none.
    s.keymap_changed = true;
}

// The compose table of the user's locale (LC_ALL, LC_CTYPE, LANG; "C"
// without one), read at the first key that needs it. The process locale is
// neither read nor changed.
xkb_compose_state* compose_state(connection_state& s) {
    if (s.compose_tried || !s.xkb) return s.compose;
    s.compose_tried = true;
    const char* locale = "C";
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            locale = v;
            break;
        }
    s.compose_table = xkb_compose_table_new_from_locale(s.xkb, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (s.compose_table) s.compose = xkb_compose_state_new(s.compose_table, XKB_COMPOSE_STATE_NO_FLAGS);
    return s.compose;
}

// Connects to the server DISPLAY names. A process that changes DISPLAY (a
// test that starts a server of its own) gets the new server once no window
// shows on the old one any more; until then it keeps the old.
xcb_connection_t* conn() {
    connection_state& s = x();
    std::lock_guard<std::mutex> lock(s.mutex);
    const char* variable = std::getenv("DISPLAY");
    const std::string display = variable ? variable : "";
    if (s.attempted && (display == s.display_name || s.x11_windows > 0) && (s.x11_windows > 0 || !lost(s.conn)))
        return s.conn;
    if (s.conn) {
        release_keyboard(s);
        xcb_disconnect(s.conn);
        s.conn = nullptr;
        s.screen = nullptr;
    }
    s.attempted = true;
    s.display_name = display;
    [&s, &display] {
        if (display.empty()) return;
        int screen_number = 0;
        xcb_connection_t* c = xcb_connect(display.c_str(), &screen_number);
        if (!c || xcb_connection_has_error(c)) {
            if (c) xcb_disconnect(c);
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem || (it.data->root_depth != 24 && it.data->root_depth != 32)) {
            // Only true-colour screens take our 32-bit pixels as they are.
            xcb_disconnect(c);
            return;
        }
        s.screen = it.data;
        s.wm_protocols = intern(c, "WM_PROTOCOLS");
        s.wm_delete = intern(c, "WM_DELETE_WINDOW");
        s.net_wm_name = intern(c, "_NET_WM_NAME");
        s.utf8 = intern(c, "UTF8_STRING");
        s.wm_transient_for = intern(c, "WM_TRANSIENT_FOR");
        s.conn = c;
        setup_keyboard(s);
    }();
    return s.conn;
}

unsigned modifiers_of(uint16_t state) {
    unsigned m = 0;
    if (state & XCB_MOD_MASK_SHIFT) m |= modifier_shift;
    if (state & XCB_MOD_MASK_CONTROL) m |= modifier_control;
    if (state & XCB_MOD_MASK_1) m |= modifier_alt;
    if (state & XCB_MOD_MASK_4) m |= modifier_command;
    return m;
}

unsigned buttons_of(uint16_t state) {
    unsigned b = 0;
    if (state & XCB_BUTTON_MASK_1) b |= button_left;
    if (state & XCB_BUTTON_MASK_2) b |= button_middle;
    if (state & XCB_BUTTON_MASK_3) b |= button_right;
    return b;
}

// The key of a keysym without a character: the main keys and the keypad's
// (with NumLock off), Shift+Tab's left tab as Tab.
virtual_key named_key(xkb_keysym_t sym) {
    switch (sym) {
        case XKB_KEY_BackSpace:
            return virtual_key::back;
        case XKB_KEY_Tab:
        case XKB_KEY_ISO_Left_Tab:
        case XKB_KEY_KP_Tab:
            return virtual_key::tab;
        case XKB_KEY_Return:
            return virtual_key::enter;
        case XKB_KEY_KP_Enter:
            return virtual_key::keypad_enter;
        case XKB_KEY_Escape:
            return virtual_key::escape;
        case XKB_KEY_Left:
        case XKB_KEY_KP_Left:
            return virtual_key::left;
        case XKB_KEY_Up:
        case XKB_KEY_KP_Up:
            return virtual_key::up;
        case XKB_KEY_Right:
        case XKB_KEY_KP_Right:
            return virtual_key::right;
        case XKB_KEY_Down:
        case XKB_KEY_KP_Down:
            return virtual_key::down;
        case XKB_KEY_Page_Up:
        case XKB_KEY_KP_Page_Up:
            return virtual_key::page_up;
        case XKB_KEY_Page_Down:
        case XKB_KEY_KP_Page_Down:
            return virtual_key::page_down;
        case XKB_KEY_Home:
        case XKB_KEY_KP_Home:
            return virtual_key::home;
        case XKB_KEY_End:
        case XKB_KEY_KP_End:
            return virtual_key::end;
        case XKB_KEY_Delete:
        case XKB_KEY_KP_Delete:
            return virtual_key::delete_forward;
        case XKB_KEY_space:
        case XKB_KEY_KP_Space:
            return virtual_key::space;
        default:
            return virtual_key::none;
    }
}

bool latin_letter(xkb_keysym_t sym) {
    return (sym >= XKB_KEY_a && sym <= XKB_KEY_z) || (sym >= XKB_KEY_A && sym <= XKB_KEY_Z);
}

// The Latin letter a key gives in the first group of the keymap that has
// one there, at the level the modifiers pick in that group; 0 for none.
// Shortcuts are letters (Ctrl+Z, Ctrl+A), and a person who types Cyrillic
// in the active group still reaches them, as in the desktop's toolkits.
xkb_keysym_t latin_of(xkb_keymap* keymap, xkb_state* st, xkb_keycode_t code) {
    const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, code);
    for (xkb_layout_index_t group = 0; group < groups; ++group) {
        const xkb_keysym_t* syms = nullptr;
        const int count =
            xkb_keymap_key_get_syms_by_level(keymap, code, group, xkb_state_key_get_level(st, code, group), &syms);
        if (count == 1 && latin_letter(syms[0])) return syms[0];
    }
    return 0;
}

bool typeable(char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
}

// The characters of a composed sequence's result.
std::u32string composed_text(xkb_compose_state* compose) {
    std::u32string text;
    const int size = xkb_compose_state_get_utf8(compose, nullptr, 0);
    if (size > 0) {
        std::string utf8(size_t(size) + 1, '\0');
        xkb_compose_state_get_utf8(compose, utf8.data(), utf8.size());
        utf8.resize(size_t(size));
        for (size_t at = 0; at < utf8.size();) {
            const size_t next = platform::text::next_boundary(utf8, at);
            if (next <= at) break;
            text += platform::text::code_point_at(utf8, at);
            at = next;
        }
    } else if (const xkb_keysym_t sym = xkb_compose_state_get_one_sym(compose)) {
        if (const char32_t c = xkb_keysym_to_utf32(sym)) text += c;
    }
    return text;
}

// The character and key of a key event under the keymap: the event's
// modifiers (Shift, Caps Lock, NumLock, AltGr's level three), its lock and
// its group (bits 13 and 14 of the state, which an XKB client is sent) pick
// the keysym, as the layout gives it (Shift on the keypad with NumLock off
// gives its navigation key). Every press goes through the compose table, as
// in the desktop's other programs: the dead key of a sequence gives nothing,
// its end the composed text, of which `e` takes the first character and the
// result the rest (a dead key and Space give the accent alone).
std::u32string key_of(xcb_keycode_t code, uint16_t state, bool press, event& e) {
    connection_state& s = x();
    if (s.keymap_changed) read_keymap(s);
    if (!s.keymap) return {};
    xkb_state* st = xkb_state_new(s.keymap);
    if (!st) return {};
    xkb_state_update_mask(st, state & 0xFF, 0, 0, 0, 0, (state >> 13) & 3);
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(st, code);
    const xkb_keysym_t latin = latin_letter(sym) ? 0 : latin_of(s.keymap, st, code);
    xkb_state_unref(st);
    e.key = named_key(sym);
    // The keysym's own character, not the one Ctrl turns into a control
    // code: Ctrl+A is 'a' with the Ctrl modifier, as shortcuts expect.
    std::u32string text;
    if (e.key == virtual_key::space)
        text = U" ";
    else if (e.key == virtual_key::none)
        if (const char32_t c = xkb_keysym_to_utf32(sym)) text = c;
    bool composed = false;
    if (xkb_compose_state* compose = press ? compose_state(s) : nullptr;
        compose && xkb_compose_state_feed(compose, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(compose)) {
            case XKB_COMPOSE_COMPOSING:
                e.key = virtual_key::none;
                text.clear();
                composed = true;
                break;
            case XKB_COMPOSE_COMPOSED:
                e.key = virtual_key::none;
                text = composed_text(compose);
                composed = true;
                xkb_compose_state_reset(compose);
                break;
            case XKB_COMPOSE_CANCELLED:
                // A key that continues no sequence ends it: the dead key is
                // gone, the key types or does what it does on its own.
                xkb_compose_state_reset(compose);
                break;
            case XKB_COMPOSE_NOTHING:
                break;
        }
    }
    std::u32string rest;
    for (const char32_t c : text) {
        if (!typeable(c)) continue;
        if (!e.character)
            e.character = c;
        else
            rest += c;
    }
    if (e.character && !composed && latin) e.shortcut = xkb_keysym_to_utf32(latin);
    return rest;
}

// Queues an event for the window whose X11 twin is `xid`.
void post(uint32_t xid, const event& e) {
    state& s = shared();
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const auto& [wid, w] : s.windows)
            if (w.x11_window == xid) id = wid;
        if (!id) return;
        s.queue.emplace_back(id, e);
    }
    s.posted.notify_all();
}

}  // namespace

bool available() {
    return conn() != nullptr;
}

void wait(double seconds) {
    xcb_connection_t* c = conn();
    if (!c) return;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&p, 1, int(std::ceil(seconds * 1000)));
}

bool root_size(int& width, int& height) {
    if (!conn()) return false;
    width = x().screen->width_in_pixels;
    height = x().screen->height_in_pixels;
    return true;
}

void set_title(window_record& w) {
    xcb_connection_t* c = conn();
    if (!c || !w.x11_window) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.x11_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(w.title.size()), w.title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.x11_window, x().net_wm_name, x().utf8, 8, uint32_t(w.title.size()),
                        w.title.data());
    xcb_flush(c);
}

void show(window_record& w) {
    xcb_connection_t* c = conn();
    if (!c || w.width < 1 || w.height < 1) return;
    if (!w.x11_window) {
        const connection_state& s = x();
        w.x11_window = xcb_generate_id(c);
        const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
        const uint32_t values[] = {s.screen->black_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                                              XCB_EVENT_MASK_BUTTON_RELEASE |
                                                              XCB_EVENT_MASK_POINTER_MOTION |
                                                              XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS |
                                                              XCB_EVENT_MASK_KEY_RELEASE};
        {
            std::lock_guard<std::mutex> lock(x().mutex);
            ++x().x11_windows;
        }
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w.x11_window, s.screen->root, int16_t(w.frame.x), int16_t(w.frame.y),
                          uint16_t(w.width), uint16_t(w.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          s.screen->root_visual, mask, values);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.x11_window, s.wm_protocols, XCB_ATOM_ATOM, 32, 1, &s.wm_delete);
        // Not resizable: the smallest and the largest size are the size.
        uint32_t hints[18] = {};
        hints[0] = (1u << 4) | (1u << 5);  // program-specified minimum and maximum size
        hints[5] = hints[7] = uint32_t(w.width);
        hints[6] = hints[8] = uint32_t(w.height);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.x11_window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                            32, 18, hints);
        if (window_record* parent = find_window(shared(), w.parent); parent && parent->x11_window)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.x11_window, s.wm_transient_for, XCB_ATOM_WINDOW, 32, 1,
                                &parent->x11_window);
        set_title(w);
    }
    xcb_map_window(c, w.x11_window);
    xcb_flush(c);
}

void hide(window_record& w) {
    xcb_connection_t* c = conn();
    if (!c || !w.x11_window) return;
    xcb_unmap_window(c, w.x11_window);
    xcb_flush(c);
}

void destroy(window_record& w) {
    xcb_connection_t* c = conn();
    if (!c || !w.x11_window) return;
    xcb_destroy_window(c, w.x11_window);
    xcb_flush(c);
    w.x11_window = 0;
    std::lock_guard<std::mutex> lock(x().mutex);
    --x().x11_windows;
}

void put_image(window_record& w, int x0, int y0, int width, int height) {
    xcb_connection_t* c = conn();
    if (!c || !w.x11_window || width < 1 || height < 1) return;
    const connection_state& s = x();
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, w.x11_window, 0, nullptr);
    // Requests are limited in size: send as many rows at a time as fit.
    const size_t max_bytes = size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    const size_t row_bytes = size_t(width) * 4;
    const int rows_per_put = int(std::max<size_t>(1, max_bytes / row_bytes));
    std::vector<uint32_t> part;
    for (int y = y0; y < y0 + height; y += rows_per_put) {
        const int rows = std::min(rows_per_put, y0 + height - y);
        part.resize(size_t(width) * size_t(rows));
        for (int r = 0; r < rows; ++r)
            std::memcpy(&part[size_t(r) * size_t(width)], &w.pixels[size_t(y + r) * size_t(w.width) + size_t(x0)],
                        row_bytes);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w.x11_window, gc, uint16_t(width), uint16_t(rows), int16_t(x0),
                      int16_t(y), 0, s.screen->root_depth, uint32_t(part.size() * 4),
                      reinterpret_cast<const uint8_t*>(part.data()));
    }
    xcb_free_gc(c, gc);
    xcb_flush(c);
}

bool poll() {
    xcb_connection_t* c = conn();
    if (!c) return false;
    bool handled = false;
    while (xcb_generic_event_t* ge = xcb_poll_for_event(c)) {
        handled = true;
        event e;
        switch (ge->response_type & 0x7f) {
            case XCB_EXPOSE: {
                auto* ev = reinterpret_cast<xcb_expose_event_t*>(ge);
                state& s = shared();
                std::lock_guard<std::mutex> lock(s.mutex);
                for (auto& [id, w] : s.windows)
                    if (w.x11_window == ev->window) {
                        const int x1 = std::min<int>(ev->x + ev->width, w.width),
                                  y1 = std::min<int>(ev->y + ev->height, w.height);
                        put_image(w, ev->x, ev->y, x1 - ev->x, y1 - ev->y);
                    }
                break;
            }
            case XCB_BUTTON_PRESS:
            case XCB_BUTTON_RELEASE: {
                auto* ev = reinterpret_cast<xcb_button_press_event_t*>(ge);
                const bool press = (ge->response_type & 0x7f) == XCB_BUTTON_PRESS;
                e.x = ev->event_x;
                e.y = ev->event_y;
                e.modifiers = modifiers_of(ev->state);
                if (ev->detail >= 4 && ev->detail <= 7) {
                    if (!press) break;  // a wheel step comes as press and release: take it once
                    e.kind = event_kind::mouse_wheel;
                    e.wheel_dy = ev->detail == 4 ? 1 : ev->detail == 5 ? -1 : 0;
                    e.wheel_dx = ev->detail == 6 ? 1 : ev->detail == 7 ? -1 : 0;
                    e.buttons = buttons_of(ev->state);
                } else {
                    e.kind = press ? event_kind::mouse_down : event_kind::mouse_up;
                    e.buttons = ev->detail == 1 ? button_left : ev->detail == 2 ? button_middle : button_right;
                    connection_state& s = x();
                    const auto now = std::chrono::steady_clock::now();
                    if (press) {
                        const bool again = s.last_press_window == ev->event && s.last_button == ev->detail &&
                                           now - s.last_press_time < std::chrono::milliseconds(400) &&
                                           std::abs(s.last_x - ev->event_x) <= 4 &&
                                           std::abs(s.last_y - ev->event_y) <= 4;
                        // Three presses in a row make a triple click; the next starts anew.
                        s.click_count = again && s.click_count < 3 ? s.click_count + 1 : 1;
                        e.click_count = s.click_count;
                        s.last_press_window = ev->event;
                        s.last_button = ev->detail;
                        s.last_press_time = now;
                        s.last_x = ev->event_x;
                        s.last_y = ev->event_y;
                    }
                }
                post(ev->event, e);
                break;
            }
            case XCB_MOTION_NOTIFY: {
                auto* ev = reinterpret_cast<xcb_motion_notify_event_t*>(ge);
                e.kind = event_kind::mouse_moved;
                e.x = ev->event_x;
                e.y = ev->event_y;
                e.buttons = buttons_of(ev->state);
                e.modifiers = modifiers_of(ev->state);
                post(ev->event, e);
                break;
            }
            case XCB_LEAVE_NOTIFY: {
                auto* ev = reinterpret_cast<xcb_leave_notify_event_t*>(ge);
                e.kind = event_kind::mouse_exited;
                e.x = ev->event_x;
                e.y = ev->event_y;
                post(ev->event, e);
                break;
            }
            case XCB_KEY_PRESS:
            case XCB_KEY_RELEASE: {
                auto* ev = reinterpret_cast<xcb_key_press_event_t*>(ge);
                e.kind = (ge->response_type & 0x7f) == XCB_KEY_PRESS ? event_kind::key_down : event_kind::key_up;
                e.x = ev->event_x;
                e.y = ev->event_y;
                e.modifiers = modifiers_of(ev->state);
                const std::u32string more = key_of(ev->detail, ev->state, e.kind == event_kind::key_down, e);
                post(ev->event, e);
                // A composed result of several characters types them all,
                // one key press each.
                for (const char32_t c : more) {
                    event next = e;
                    next.character = c;
                    post(ev->event, next);
                }
                break;
            }
            case XCB_MAPPING_NOTIFY:
                x().keymap_changed = true;
                break;
            case XCB_CLIENT_MESSAGE: {
                auto* ev = reinterpret_cast<xcb_client_message_event_t*>(ge);
                if (ev->type == x().wm_protocols && ev->data.data32[0] == x().wm_delete) {
                    e.kind = event_kind::close_request;
                    post(ev->window, e);
                }
                break;
            }
            default: {
                // XKB's own events share one code; the keymap changed (a
                // layout chosen, a new keyboard) or a part of it did. One
                // change comes as several events: the keymap is read once,
                // at the next key.
                connection_state& s = x();
                const uint8_t xkb_type = reinterpret_cast<const uint8_t*>(ge)[1];
                if (s.xkb_first_event && (ge->response_type & 0x7f) == s.xkb_first_event &&
                    (xkb_type == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkb_type == XCB_XKB_MAP_NOTIFY))
                    s.keymap_changed = true;
                break;
            }
        }
        std::free(ge);
    }
    return handled;
}

}  // namespace platform::macos::detail::display
