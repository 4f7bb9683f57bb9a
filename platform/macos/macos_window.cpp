/*
 * Holds every window in one shared state guarded by a mutex: records keyed by numeric id, the key
 * window, the modal dialog, the screens and a queue of posted events. Each public function turns a
 * ref into an id, looks up the record under the lock, changes it and passes visible changes to
 * `detail::display`. Lifetime follows retain counts and closing: closing hides a window and, when
 * it is released when closed, releases it, and a count reaching zero destroys it. Events posted
 * from any thread wait until `deliver_pending_events`, which routes them, runs sinks without the
 * lock and acts on close requests.
 */
#include "macos_window.h"

#include "macos_internal.h"
#include "macos_run_loop.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace platform::macos {

using detail::find_window;
using detail::id_of;
using detail::ref_of;
using detail::shared;
using detail::state;
using detail::window_record;

namespace detail {

state& shared() {
    // Never destroyed: windows may be released from static destructors of the
    // plug-in or the host, in any order.
    static state* s = new state;
    return *s;
}

window_record* find_window(state& s, uint64_t id) {
    // Id 0 means none. Ids carrying `view_bit` are content-view refs and never match a window, so
    // a view passed as a window finds nothing.
    if (id == 0 || (id & view_bit)) return nullptr;
    auto it = s.windows.find(id);
    return it == s.windows.end() ? nullptr : &it->second;
}

}  // namespace detail

namespace {

std::vector<rect> default_screens() {
    int w = 0, h = 0;
    // One screen the size of the display's root window; a fixed 1920 by 1080 frame when that size
    // cannot be read or is not positive.
    if (detail::display::root_size(w, h) && w > 0 && h > 0) return {rect{0, 0, double(w), double(h)}};
    return {rect{0, 0, 1920, 1080}};
}

// Unless the host set them, the screens are those of the display in use,
// which may change with DISPLAY.
std::vector<rect>& screens_locked(state& s) {
    // While the host has not set screens, they are recomputed on every call.
    if (!s.screens_set) s.screens = default_screens();
    return s.screens;
}

// Makes `id` (0: none) the key window; the window that was key, still
// showing, learns that another took the keyboard, so that it can put away
// what it shows only while key.
void set_key_locked(state& s, uint64_t id) {
    // Making the current key window key again posts nothing.
    if (s.key_window == id) return;
    // The old key window is told only if it still exists, and waiters on `posted` are woken to
    // deliver the event.
    if (find_window(s, s.key_window)) {
        event resigned;
        resigned.kind = event_kind::resigned_key;
        s.queue.emplace_back(s.key_window, resigned);
        s.posted.notify_all();
    }
    s.key_window = id;
}

// When the key window goes away, its parent takes the keys back if it is
// visible, as the desktop does for a dialog over a main window. The window
// that went is not told: it shows nothing any more.
void resign_key_locked(state& s, const window_record& w) {
    if (s.key_window != w.id) return;
    window_record* parent = find_window(s, w.parent);
    // The parent must exist and be visible, else no window is key.
    s.key_window = parent && parent->visible ? parent->id : 0;
}

void destroy_locked(state& s, uint64_t id) {
    window_record* w = find_window(s, id);
    if (!w) return;
    // The steps run before the erase at the end, because `w` points into the map and becomes
    // invalid once the record is gone.
    detail::display::destroy(*w);
    if (window_record* p = find_window(s, w->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), id), c.end());
    }
    for (uint64_t child : w->children)
        if (window_record* c = find_window(s, child)) c->parent = 0;
    resign_key_locked(s, *w);
    // Events still queued for the window are dropped with it.
    auto& q = s.queue;
    q.erase(std::remove_if(q.begin(), q.end(), [id](const auto& e) { return e.first == id; }), q.end());
    s.windows.erase(id);
}

void release_locked(state& s, uint64_t id) {
    window_record* w = find_window(s, id);
    if (!w) return;
    // Reaching zero or below destroys the record, and every ref to it then finds nothing.
    if (--w->retain_count <= 0) destroy_locked(s, id);
}

void close_locked(state& s, uint64_t id) {
    window_record* w = find_window(s, id);
    // The `closed` flag makes closing one-shot, so a window released when closed is released at
    // most once by closing.
    if (!w || w->closed) return;
    w->visible = false;
    w->closed = true;
    detail::display::hide(*w);
    resign_key_locked(s, *w);
    if (w->released_when_closed) release_locked(s, id);
}

}  // namespace

rect rect::intersection(const rect& o) const {
    const double l = std::max(x, o.x), t = std::max(y, o.y);
    const double r = std::min(x + width, o.x + o.width), b = std::min(y + height, o.y + o.height);
    // Edges that only touch give an empty rect, and the negated test also catches NaN. Example:
    // {0,0,10,10} with {5,5,10,10} gives {5,5,5,5}.
    if (!(r > l) || !(b > t)) return rect{};
    return rect{l, t, r - l, b - t};
}

bool application_load() {
    std::lock_guard<std::mutex> lock(shared().mutex);
    // Counts calls and always reports success.
    ++shared().application_loads;
    return true;
}

int application_load_count() {
    std::lock_guard<std::mutex> lock(shared().mutex);
    return shared().application_loads;
}

window_ref key_window() {
    std::lock_guard<std::mutex> lock(shared().mutex);
    return ref_of<window_tag>(shared().key_window);
}

void set_key_window(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An unknown ref clears the key window to none, which still tells the old key window.
    set_key_locked(s, find_window(s, id_of(window)) ? id_of(window) : 0);
}

std::vector<rect> screens() {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return screens_locked(s);
}

void set_screens(const std::vector<rect>& frames) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.screens = frames;
    // The host's frames replace the display's until `reset_screens`.
    s.screens_set = true;
}

bool display_connected() {
    return detail::display::available();
}

void reset_screens() {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The next read recomputes the screens from the display.
    s.screens_set = false;
}

bool main_screen_frame(rect& frame) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto& list = screens_locked(s);
    // The first screen is the main one. It is false only when the host set an empty list.
    frame = list.empty() ? rect{} : list.front();
    return !list.empty();
}

window_ref window_create(const rect& content, unsigned style, backing_store, bool, int screen) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto& list = screens_locked(s);
    // An out-of-range screen index falls back to screen 0.
    if (screen < 0 || screen >= int(list.size())) screen = 0;
    const rect origin = list.empty() ? rect{} : list[size_t(screen)];
    window_record w;
    w.id = s.next_id++;
    w.style = style;
    w.screen = screen;
    w.frame =
        rect{origin.x + content.x, origin.y + content.y, std::max(0.0, content.width), std::max(0.0, content.height)};
    // Whole pixels, and a bound that keeps a nonsense size from taking the
    // machine's memory.
    constexpr double max_side = 16384;
    // Example: content 800.4 by 600.6 gives 800 by 601 pixels; a width of 20000 is limited to
    // 16384.
    w.width = int(std::lround(std::min(w.frame.width, max_side)));
    w.height = int(std::lround(std::min(w.frame.height, max_side)));
    // All pixels start as 0, which is zero alpha.
    w.pixels.assign(size_t(w.width) * size_t(w.height), 0u);
    const uint64_t id = w.id;
    // The id comes from an increasing counter and is not reused.
    s.windows.emplace(id, std::move(w));
    return ref_of<window_tag>(id);
}

void window_set_title(window_ref window, const std::string& utf8_title) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (window_record* w = find_window(s, id_of(window))) {
        w->title = utf8_title;
        // The title is stored first so the display shows the new text.
        detail::display::set_title(*w);
    }
}

std::string window_title(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    return w ? w->title : std::string();
}

unsigned window_style(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    return w ? w->style : 0u;
}

void window_add_child(window_ref parent, window_ref child) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* p = find_window(s, id_of(parent));
    window_record* c = find_window(s, id_of(child));
    // Reparenting to itself is refused. A window that already has a parent is first removed from
    // that parent's list, so it appears in only one list.
    if (!p || !c || p == c) return;
    if (window_record* old = find_window(s, c->parent)) {
        auto& list = old->children;
        list.erase(std::remove(list.begin(), list.end(), c->id), list.end());
    }
    c->parent = p->id;
    p->children.push_back(c->id);
}

window_ref window_parent(window_ref child) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* c = find_window(s, id_of(child));
    return c ? ref_of<window_tag>(c->parent) : nullptr;
}

void window_set_released_when_closed(window_ref window, bool released) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (window_record* w = find_window(s, id_of(window))) w->released_when_closed = released;
}

void window_make_key_and_order_front(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    // A closed window can never be shown again; `window_order_out` hides a window without closing
    // it.
    if (!w || w->closed) return;
    w->visible = true;
    // Made key before it is shown, so a resigned event for the old key window is queued first.
    set_key_locked(s, w->id);
    detail::display::show(*w);
}

void window_make_first_responder(window_ref) {
    // Key events go to the window's sink whether or not it is first responder.
}

bool window_is_visible(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    return w && w->visible;
}

void window_order_out(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    if (!w || !w->visible) return;
    w->visible = false;
    detail::display::hide(*w);
    resign_key_locked(s, *w);
}

void window_close(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    close_locked(s, id_of(window));
}

bool window_is_closed(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    return w && w->closed;
}

void window_retain(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (window_record* w = find_window(s, id_of(window))) ++w->retain_count;
}

void window_release(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    release_locked(s, id_of(window));
}

bool window_exists(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return find_window(s, id_of(window)) != nullptr;
}

int window_retain_count(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    return w ? w->retain_count : 0;
}

void window_center(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    if (!w) return;
    const auto& list = screens_locked(s);
    if (list.empty()) return;
    // The screen index is clamped because the host may have shortened the screen list since the
    // window was made.
    const rect& scr = list[size_t(std::clamp(w->screen, 0, int(list.size()) - 1))];
    // Example: on a 1920-wide screen, a frame 801 wide gets x = floor(559.5) = 559. Only the
    // stored frame changes; the display is not told.
    w->frame.x = scr.x + std::floor((scr.width - w->frame.width) * 0.5);
    w->frame.y = scr.y + std::floor((scr.height - w->frame.height) * 0.5);
}

rect window_frame(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    return w ? w->frame : rect{};
}

int window_screen(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    return w ? w->screen : 0;
}

view_ref window_content_view(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    // The content view is the window's id with `view_bit` set, and `view_window` reverses this;
    // views have no records of their own.
    return w ? ref_of<view_tag>(w->id | detail::view_bit) : nullptr;
}

window_ref view_window(view_ref view) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    const uint64_t v = id_of(view);
    if (!(v & detail::view_bit)) return nullptr;
    window_record* w = find_window(s, v & ~detail::view_bit);
    return w ? ref_of<window_tag>(w->id) : nullptr;
}

std::vector<window_ref> windows() {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<window_ref> out;
    for (const auto& [id, w] : s.windows) out.push_back(ref_of<window_tag>(id));
    return out;
}

backing_image window_backing_image(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    if (!w || w->pixels.empty()) return {};
    // The pointer leads into the window's own buffer, not a copy, so it lasts only as long as the
    // window. Rows are `width * 4` bytes apart.
    return backing_image{w->pixels.data(), w->width, w->height, w->width * 4};
}

void window_flush(window_ref window, const rect& dirty) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    if (!w) return;
    // Every flush is counted, even one that draws nothing.
    ++w->flushes;
    const rect area = dirty.intersection(rect{0, 0, double(w->width), double(w->height)});
    if (area.empty() || !w->visible) return;
    // The dirty area is clipped to the pixels and rounded outward: x 10.5 with width 5 gives
    // columns 10 to 16, a width of 6.
    const int x0 = int(std::floor(area.x)), y0 = int(std::floor(area.y));
    const int x1 = int(std::ceil(area.x + area.width)), y1 = int(std::ceil(area.y + area.height));
    detail::display::put_image(*w, x0, y0, x1 - x0, y1 - y0);
}

int window_flush_count(window_ref window) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    window_record* w = find_window(s, id_of(window));
    return w ? w->flushes : 0;
}

bool window_write_png(window_ref window, const std::string& path) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    {
        state& s = shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        window_record* w = find_window(s, id_of(window));
        if (!w || w->pixels.empty()) return false;
        // The pixels are copied under the lock so the slow encoding runs without it.
        pixels = w->pixels;
        width = w->width;
        height = w->height;
    }
    // Un-premultiplied RGBA rows for the file.
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        const unsigned a = p >> 24;
        const unsigned c[3] = {(p >> 16) & 255u, (p >> 8) & 255u, p & 255u};
        for (int k = 0; k < 3; ++k)
            rgba[i * 4 + size_t(k)] = (unsigned char)(a ? std::min(255u, (c[k] * 255u + a / 2) / a) : 0u);
        rgba[i * 4 + 3] = (unsigned char)a;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng derive it from the width.
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

void window_set_event_sink(window_ref window, event_sink sink) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (window_record* w = find_window(s, id_of(window)))
        w->sink = sink ? std::make_shared<event_sink>(std::move(sink)) : nullptr;
}

void window_post_event(window_ref window, const event& e) {
    state& s = shared();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Events for unknown windows are not queued. The wake-up below runs after unlocking.
        if (!find_window(s, id_of(window))) return;
        s.queue.emplace_back(id_of(window), e);
    }
    s.posted.notify_all();
}

window_ref detail::swap_modal_dialog(window_ref dialog) {
    state& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The previous dialog is returned so the caller can restore it when a nested dialog ends.
    const uint64_t before = s.modal_dialog;
    s.modal_dialog = id_of(dialog);
    return ref_of<window_tag>(before);
}

int deliver_pending_events() {
    state& s = shared();
    int delivered = 0;
    // One event is taken per turn of the lock, so events posted by a sink are delivered in the
    // same call. The loop ends only when the queue is empty.
    for (;;) {
        uint64_t id = 0;
        event e;
        std::shared_ptr<event_sink> sink;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.queue.empty()) break;
            id = s.queue.front().first;
            e = s.queue.front().second;
            s.queue.pop_front();
            // While a modal dialog is set, key events for other windows go to the dialog and their
            // other events are dropped, except resigned-key notices.
            if (s.modal_dialog && id != s.modal_dialog && e.kind != event_kind::resigned_key) {
                // The dialog is the key window and takes every keystroke:
                // without a window manager the X server sends keys to the
                // window under the pointer, which may be the one below.
                if (e.kind != event_kind::key_down && e.kind != event_kind::key_up) continue;
                id = s.modal_dialog;
            }
            // Events whose window is gone are dropped and not counted.
            if (window_record* w = find_window(s, id))
                sink = w->sink;
            else
                continue;
        }
        // The sink runs without the lock, so it may draw, flush or close.
        if (sink && *sink) (*sink)(e);
        // Counted even when the window has no sink.
        ++delivered;
        if (e.kind == event_kind::close_request) {
            std::lock_guard<std::mutex> lock(s.mutex);
            // Looked up again because the sink may have closed or destroyed the window; only
            // closable windows close.
            window_record* w = find_window(s, id);
            if (w && (w->style & style_closable)) close_locked(s, id);
        }
    }
    return delivered;
}

}  // namespace platform::macos
