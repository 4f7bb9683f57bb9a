/*
 * Implements the editor view base. The component is held only weakly, so each method locks it and
 * does nothing when it is gone. The window size follows the screen of the host window. Opening
 * takes the native window, syncs every control to its parameter through the registered listeners,
 * then has the component save its cancel state and flush its state stack. Control edit gestures
 * that belong to a parameter become component save_state calls, opening with true and closing with
 * false.
 */
#include "kv_source/kv1_view.h"

#include "kv_source/kv1_utils.h"

#include <algorithm>
#include <vector>

namespace kv1 {

const uid cview_v1::ifc_id{"cview_v1"};

cview_v1::cview_v1(std::weak_ptr<icomponent_v1> owner) : component(std::move(owner)) {}

cview_v1::~cview_v1() {
    // Listeners are dropped before the window closes, so none is told anything during teardown.
    listeners.clear();
    if (window && window->is_open()) window->close();
    window.reset();
    component.reset();
}

bool cview_v1::query_interface(const std::string& name, iobject** out) {
    return answer_interface(this, ifc_id, name, out);
}

rect cview_v1::rect_for_screen(double sw, double sh) {
    rect r;
    // The window gets 90% of the screen width, but never less than 1024. For example, 1920x1080
    // gives width 1728, so height is min(972, 923.5), which is 923. A 1000-wide screen gives width
    // 1024, which is below 1280, so height is the fixed 528.
    r.width = static_cast<int32_t>(std::max(1024.0, 0.9 * sw));
    if (r.width >= 1280)
        r.height = static_cast<int32_t>(std::min(0.9 * sh, r.width * 0.5344129554655871));
    else
        r.height = 528;
    return r;
}

rect cview_v1::get_rect() const {
    void* host_window = nullptr;
    if (auto c = component.lock())
        if (auto h = c->get_host()) h->get_host_window(&host_window);
    int sw = 0;
    int sh = 0;
    iutils::get_instance()->get_screen_dimensions(host_window, sw, sh);
    return rect_for_screen(sw, sh);
}

bool cview_v1::open(std::shared_ptr<kv1::window> new_window) {
    // A second open while one is open is refused, as is a missing window or one without a content
    // view.
    if (is_open() || !new_window || !new_window->content_view) return false;
    window = std::move(new_window);
    init_view();
    // The first sync counts as not from the host. The cancel state is saved after it, so it holds
    // the values the editor opened with.
    update_controls(false);
    if (auto c = component.lock()) {
        c->save_cancel_state();
        c->flush_state_stack();
    }
    return true;
}

void cview_v1::close() {
    // The window is hidden but kept, so is_open reads its state and the destructor releases it
    // later.
    listeners.clear();
    if (window) window->close();
}

bool cview_v1::is_open() {
    return window && window->content_view && window->is_open();
}

bool cview_v1::idle() {
    if (window) window->pop_pending_messages();
    return true;
}

void cview_v1::init_view() {}

void cview_v1::set_control_from_parameter(std::shared_ptr<iparameter_v1> parameter, bool from_host) {
    if (!is_open()) return;
    // A listener may unregister itself while it is told.
    const std::vector<iparameter_change_listener_v1*> told(listeners.begin(), listeners.end());
    // The copy is taken first, and each pointer is checked again before it is told. A listener
    // removed by an earlier one is then skipped, and a listener added during the loop is not told
    // this time.
    for (auto* l : told)
        if (listeners.count(l)) l->parameter_changed(parameter, from_host);
}

void cview_v1::update_controls(bool from_host) {
    auto c = component.lock();
    if (!c) return;
    const int n = c->get_parameter_count();
    for (int i = 0; i < n; ++i) set_control_from_parameter(c->get_parameter(i), from_host);
}

void cview_v1::register_parameter_change_listener(iparameter_change_listener_v1* listener) {
    listeners.insert(listener);
}

void cview_v1::unregister_parameter_change_listener(iparameter_change_listener_v1* listener) {
    listeners.erase(listener);
}

void cview_v1::valueChanged(VSTGUI::CControl*) {}

void cview_v1::record_edit(VSTGUI::CControl* control, bool begin) {
    auto c = component.lock();
    if (!c || !control) return;
    // A control's tag is read as a parameter uid. Controls whose tag names no parameter record no
    // undo state.
    if (c->get_parameter(uid(static_cast<uint32_t>(control->getTag())))) c->save_state(begin);
}

void cview_v1::controlBeginEdit(VSTGUI::CControl* control) {
    record_edit(control, true);
}
void cview_v1::controlEndEdit(VSTGUI::CControl* control) {
    record_edit(control, false);
}

}  // namespace kv1
