/*
 * A host for running a component with no application: fixed identity answers, English, and no
 * window or colour profile. notify is the only place that keeps state. It sets an atomic dirty
 * flag on value changes and render requests, clears it before render, and tracks whether an
 * unknown parameter was met since initialize. It then passes every event on to the component. The
 * component is held weakly, so it can hold this host without a cycle keeping both alive.
 */
#include "kv_source/kv1_host.h"

namespace kv1 {

const uid chost_v1::ifc_id{"chost_v1"};

chost_v1::chost_v1(std::weak_ptr<icomponent_v1> owner) : component(std::move(owner)) {}

chost_v1::~chost_v1() {
    component.reset();
}

bool chost_v1::query_interface(const std::string& name, iobject** out) {
    return answer_interface(this, ifc_id, name, out);
}

uint32_t chost_v1::get_type() {
    return host_standalone;
}
std::string chost_v1::get_vendor() {
    return "Kestrova";
}
std::string chost_v1::get_name() {
    return "KV Default Host V1";
}
version_record chost_v1::get_version() {
    return version_record{{3, 1, 0, 0}};
}
uint32_t chost_v1::get_language() {
    return language_english;
}
bool chost_v1::get_host_window(void**) {
    return false;
}
project_info chost_v1::get_project_info() {
    return project_info{0, 24};
}
bool chost_v1::has_working_color_profile() {
    return false;
}
bool chost_v1::convert_to_working_color_profile(param_argb&) {
    return false;
}
bool chost_v1::convert_to_monitor_color_profile(image&) {
    return false;
}

bool chost_v1::schedule_render() {
    notify(event{event_render_requested, invalid_uid, {}, {}});
    return true;
}

void chost_v1::notify(event e) {
    switch (e.kind) {
        case event_initialized:
            // Resetting here limits the legacy flag to unknown uids met after the component's
            // initialize.
            legacy_parameters = false;
            break;
        case event_value_from_host:
        case event_value_from_plugin:
        case event_render_requested:
            dirty.exchange(1);
            break;
        case event_before_render:
            dirty.exchange(0);
            break;
        case event_unknown_parameter:
            legacy_parameters = true;
            break;
        default:
            break;
    }
    // Once the component is gone, lock yields null and events stop at the host.
    if (auto c = component.lock()) c->notify(std::move(e));
}

bool chost_v1::component_is_dirty() {
    return dirty.load() != 0;
}
bool chost_v1::has_legacy_parameters() {
    return legacy_parameters;
}

}  // namespace kv1
