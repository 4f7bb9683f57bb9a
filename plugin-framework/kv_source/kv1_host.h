#pragma once
// The default host: a complete host for a component run without an application.

#include "kv_source/kv1_interfaces.h"

#include <atomic>

namespace kv1 {

class chost_v1 : public ihost_v1 {
public:
    static const uid ifc_id;

    explicit chost_v1(std::weak_ptr<icomponent_v1> component);
    ~chost_v1() override;

    bool query_interface(const std::string& name, iobject** out) override;
    uint32_t get_type() override;
    std::string get_vendor() override;
    std::string get_name() override;
    version_record get_version() override;
    uint32_t get_language() override;
    bool get_host_window(void** window) override;
    project_info get_project_info() override;
    bool has_working_color_profile() override;
    bool convert_to_working_color_profile(param_argb& colour) override;
    bool convert_to_monitor_color_profile(image& picture) override;
    bool schedule_render() override;
    // Updates the dirty and legacy flags, then hands the event to the component.
    void notify(event e) override;
    bool component_is_dirty() override;
    bool has_legacy_parameters() override;

protected:
    std::weak_ptr<icomponent_v1> component;
    std::atomic<uint8_t> dirty{0};
    bool legacy_parameters = false;
};

}  // namespace kv1
