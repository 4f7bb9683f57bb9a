/*
 * Wraps a macOS window for the editor. The wrapper holds one retain on the window and drops it in
 * close or the destructor. It runs an optional modal session, stepped one turn at a time from the
 * idle loop. The factory is a single static object; a process-wide counter makes the first factory
 * load the application. The factory creates titled, closable windows centred on the screen the
 * parent lies on, or the screen choose_screen gives when there is no parent.
 */
#include "kv_source/kv1_window.h"

#include "kv_source/kv1_utils.h"
#include "macos_run_loop.h"
#include "macos_window.h"

#include <atomic>
#include <cmath>

namespace kv1 {

namespace mac = platform::macos;

namespace {

// fetch_add answers the count before the increment, so only the constructor that sees zero loads
// the application.
std::atomic<int> factory_count{0};

mac::window_ref as_window(void* p) {
    return static_cast<mac::window_ref>(p);
}

}  // namespace

window::~window() {
    // close handles a visible window and end_modal ends any session. The final release covers a
    // window already hidden, which close leaves alone.
    close();
    end_modal();
    if (ns_window) {
        mac::window_release(as_window(ns_window));
        ns_window = nullptr;
    }
}

void window::close() {
    if (!ns_window || !mac::window_is_visible(as_window(ns_window))) return;
    const mac::window_ref w = as_window(ns_window);
    // The pointer is cleared before release, so a later close or the destructor finds null and
    // releases nothing twice.
    ns_window = nullptr;
    mac::window_order_out(w);
    // The window is closed only if ordering it out left it visible.
    if (mac::window_is_visible(w)) mac::window_close(w);
    mac::window_release(w);
}

bool window::is_open() {
    return ns_window && mac::window_is_visible(as_window(ns_window));
}

void window::begin_modal() {
    // A second begin while a session runs is ignored.
    if (modal_session) return;
    modal_session = mac::begin_modal_session(as_window(ns_window));
    mac::window_center(as_window(ns_window));
}

void window::end_modal() {
    if (!modal_session) return;
    mac::end_modal_session(static_cast<mac::modal_session>(modal_session));
    modal_session = nullptr;
}

bool window::is_modal() {
    return modal_session != nullptr;
}

bool window::pop_pending_messages() {
    if (modal_session) {
        if (ns_window && mac::window_is_visible(as_window(ns_window))) {
            const long response = mac::run_modal_session(static_cast<mac::modal_session>(modal_session));
            // Only stop or abort ends the session. Any other response keeps it running into the
            // next turn.
            if ((response == mac::modal_response_stop || response == mac::modal_response_abort) && modal_session)
                end_modal();
        }
        // Each turn sleeps 25 ms while a session exists, even if the window is hidden.
        mac::sleep_seconds(0.025);
    }
    // The main thread's run loop, then the current thread's: here both are the one loop.
    mac::run_loop_turn();
    mac::run_loop_turn();
    return true;
}

window_factory::window_factory() {
    if (factory_count.fetch_add(1) == 0) mac::application_load();
}

window_factory::~window_factory() {
    factory_count.fetch_sub(1);
}

window_factory& window_factory::get_instance(std::string) {
    // A function-local static is built on first use, once, even with concurrent callers. The icon
    // name is not used.
    static window_factory factory;
    return factory;
}

int window_factory::live_count() {
    return factory_count.load();
}

std::shared_ptr<window> window_factory::create_window(rect size, std::string title, void* parent) {
    std::shared_ptr<window> result(new window, [](window* w) { delete w; });
    const chosen_screen screen = choose_screen(parent);
    mac::rect content;
    // The window is centred on the chosen screen. A 1440x900 screen and a 1296x692 request give x
    // 72 and y 104. The content rectangle is one point smaller than the request on each axis, here
    // 1295x691.
    content.x = std::ceil((screen.width - size.width) * 0.5);
    content.y = std::ceil((screen.height - size.height) * 0.5);
    content.width = double(size.width) - 1.0;
    content.height = double(size.height) - 1.0;
    const mac::window_ref w = mac::window_create(content, mac::style_titled | mac::style_closable,
                                                 mac::backing_buffered, false, screen.index);
    mac::window_set_title(w, title);
    if (parent) mac::window_add_child(as_window(parent), w);
    // The window is not freed when the user closes it, so ns_window stays valid until close or the
    // destructor releases it.
    mac::window_set_released_when_closed(w, false);
    mac::window_make_key_and_order_front(w);
    mac::window_make_first_responder(w);
    result->ns_window = w;
    result->content_view = mac::window_content_view(w);
    return result;
}

}  // namespace kv1
