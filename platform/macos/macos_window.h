#pragma once
// Desktop windows as the plug-in asks for them: an application that has to be
// loaded before windows work, a key window, screens, and titled windows with
// a content view, child windows and a retain count.
//
// A window here is a backing image plus an event sink. Whoever draws the
// window's content paints into the backing image (ARGB32) and calls
// `window_flush`; whoever reacts to the user registers an event sink. Events
// reach the sink from the run loop (macos_run_loop.h), on the thread that
// turns it. Without a display (the plug-in tests clear DISPLAY) that is all:
// tests post events and read the image back as a PNG. With DISPLAY set, each
// visible window is also an X11 window that shows the image and feeds the
// same sink, so nothing above this layer knows about X11.
//
// Conventions:
// - `window_ref` and `view_ref` are checked ids, never addresses: they may be
//   stored in a `void*` and handed around as a native window pointer, but are
//   never dereferenced. Every operation looks the id up first; a window that
//   was released (or an id that never named one) acts as none: queries return
//   false, zero or an empty result and changes do nothing.
// - Coordinates are points with the origin at the top left of the screen
//   (or of the content view for events) and y growing downward. One point is
//   one pixel of the backing image.
// - All calls are thread-safe; event sinks run without any lock held, so a
//   sink may call back into this layer.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::macos {

struct rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return !(width > 0) || !(height > 0); }
    // The common part of two rectangles; an empty rectangle (0 x 0 at the
    // origin) when they do not overlap.
    rect intersection(const rect& other) const;
    bool operator==(const rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

struct window_tag;
struct view_tag;
using window_ref = window_tag*;
using view_ref = view_tag*;

// ---- Application -----------------------------------------------------------

// Makes windows usable in a process that is not a desktop application of its
// own. Returns true; counts its calls so tests can see it ran once.
bool application_load();
int application_load_count();

// The window that receives key events; a host sets it to its main window.
// A window becomes key when it is ordered front; when the key window is
// hidden, closed or released, its parent becomes key again if visible. A
// window from which another takes the keyboard (ordered front, or set by
// the host) is told so by a resigned_key event.
window_ref key_window();
void set_key_window(window_ref window);

// True when windows show on an X display (DISPLAY names a server that
// answers); without one they are backing images only.
bool display_connected();

// ---- Screens ----------------------------------------------------------------

// The screens in the system's order; the first is the main screen. The host
// (or a test) sets them; by default there is one screen of 1920 x 1080, or
// the X11 root window's size when DISPLAY names a server.
std::vector<rect> screens();
void set_screens(const std::vector<rect>& frames);
// Back to the default screens, which follow the display in use.
void reset_screens();
// The first screen's frame; false (and an empty rectangle) when the list is empty.
bool main_screen_frame(rect& frame);

// ---- Windows -----------------------------------------------------------------

enum style_mask : unsigned {
    style_borderless = 0,
    style_titled = 1,
    style_closable = 2,
    style_miniaturizable = 4,
    style_resizable = 8,
};

enum backing_store : int { backing_retained = 0, backing_nonretained = 1, backing_buffered = 2 };

// A new window, hidden, with a retain count of one. `content` is the content
// rectangle relative to the screen's origin; `screen` indexes `screens()`
// (an index out of range means the main screen). The window's frame is its
// content rectangle in screen coordinates (this layer draws no title bar).
// The backing image has the content size, rounded to whole pixels.
window_ref window_create(const rect& content, unsigned style, backing_store backing, bool defer, int screen);

void window_set_title(window_ref window, const std::string& utf8_title);
std::string window_title(window_ref window);
unsigned window_style(window_ref window);

// Makes `child` a child window of `parent`, ordered above it. A null or
// unknown parent or child changes nothing.
void window_add_child(window_ref parent, window_ref child);
window_ref window_parent(window_ref child);

// When set (the default, as for a system window), closing also releases.
void window_set_released_when_closed(window_ref window, bool released);
void window_make_key_and_order_front(window_ref window);
void window_make_first_responder(window_ref window);
bool window_is_visible(window_ref window);
// Hides the window; it stays alive and can be ordered front again.
void window_order_out(window_ref window);
// Hides the window for good, as its close button does; releases it when it
// is released-when-closed. A closed window no longer becomes visible.
void window_close(window_ref window);
bool window_is_closed(window_ref window);
void window_retain(window_ref window);
// Drops one reference; at zero the window is gone and its id acts as none.
void window_release(window_ref window);
bool window_exists(window_ref window);
int window_retain_count(window_ref window);
// Moves the window to the middle of its screen.
void window_center(window_ref window);
// Frame in screen coordinates; an empty rectangle for no window.
rect window_frame(window_ref window);
int window_screen(window_ref window);
// The content view (not retained; it lives as long as its window) and back.
view_ref window_content_view(window_ref window);
window_ref view_window(view_ref view);
// Every live window, oldest first (for tests and the host's accounting).
std::vector<window_ref> windows();

// ---- Backing image -----------------------------------------------------------

// 32-bit pixels 0xAARRGGBB (premultiplied alpha, native byte order: B, G, R,
// A in memory), rows top-down, `stride` bytes apart (width x 4). The pointer
// stays valid until the window is released; it is null for no window or a
// window of no area. Draw on one thread at a time (the run loop's).
struct backing_image {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};
backing_image window_backing_image(window_ref window);
// Shows what was drawn into `dirty` (clipped to the image).
// Without a display this only counts the flushes.
void window_flush(window_ref window, const rect& dirty);
int window_flush_count(window_ref window);
// Writes the backing image as an 8-bit RGBA PNG (alpha un-premultiplied).
bool window_write_png(window_ref window, const std::string& path);

// ---- Events ------------------------------------------------------------------

enum class event_kind {
    mouse_down,
    mouse_up,
    mouse_moved,  // with or without buttons held (a drag holds them)
    mouse_exited,
    mouse_wheel,
    key_down,
    key_up,
    close_request,  // the close button; the window closes after the sink saw it
    resigned_key,   // another window took the keyboard (no position); it reaches
                    // the window also while a modal dialog takes all input
};

enum mouse_button : unsigned { button_left = 1, button_right = 2, button_middle = 4 };
enum modifier : unsigned { modifier_shift = 1, modifier_control = 2, modifier_alt = 4, modifier_command = 8 };

enum class virtual_key {
    none,
    back,
    tab,
    enter,  // the main keyboard's return key
    escape,
    space,
    left,
    up,
    right,
    down,
    page_up,
    page_down,
    home,
    end,
    delete_forward,
    keypad_enter,
};

struct event {
    event_kind kind = event_kind::mouse_moved;
    double x = 0, y = 0;                // content-view points
    unsigned buttons = 0;               // mouse_button bits held (for down/up: the button concerned)
    unsigned modifiers = 0;             // modifier bits
    int click_count = 1;                // 2 for a double click, 3 for a triple click
    double wheel_dx = 0, wheel_dy = 0;  // lines; positive dy scrolls up
    char32_t character = 0;             // the typed character for key events, 0 for none
    // The letter shortcuts compare (Ctrl+Z): set only when the key types a
    // character that is no Latin letter in the active keyboard group (a
    // Cyrillic one) and a Latin letter in another group; 0 means `character`.
    char32_t shortcut = 0;
    virtual_key key = virtual_key::none;
};

// The character shortcuts compare for a key event: the Latin letter of the
// key where the active group types another script, else the typed one.
inline char32_t shortcut_character(const event& e) {
    return e.shortcut ? e.shortcut : e.character;
}

using event_sink = std::function<void(const event&)>;

// One sink per window; an empty function removes it.
void window_set_event_sink(window_ref window, event_sink sink);
// Queues an event for the window; the next run-loop turn or modal-session run
// delivers it to the sink. Any thread may post.
void window_post_event(window_ref window, const event& e);
// Delivers every queued event now, on the calling thread; returns how many
// were delivered. The run loop calls this; so may a test.
int deliver_pending_events();

}  // namespace platform::macos
