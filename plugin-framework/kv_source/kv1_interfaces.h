#pragma once
// The framework's interfaces. Operations are declared in their table order:
// host adapters and effects built apart from this library rely on it.

#include "kv_source/kv1_types.h"

#include <memory>
#include <string>
#include <vector>

namespace kv1 {

class iparameter_v1;
class icomponent_v1;
class ihost_v1;
class iview_v1;
class window;

// Root of every framework object.
class iobject {
public:
    virtual ~iobject() = default;
    // Stores this object in *out and returns true when name's uid is the
    // class's interface id; stores null and returns false otherwise.
    virtual bool query_interface(const std::string& name, iobject** out) = 0;
};

// Told by a view about every parameter whose control must follow a new value.
class iparameter_change_listener_v1 {
public:
    virtual void parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) = 0;

protected:
    ~iparameter_change_listener_v1() = default;
};

class iparameter_v1 : public iobject, public std::enable_shared_from_this<iparameter_v1> {
public:
    virtual std::string get_name() = 0;
    virtual uid get_uid() = 0;
    virtual param_type get_type() = 0;
    virtual void set_enabled(bool enabled) = 0;
    virtual bool get_enabled() = 0;
    virtual param_value get_param_value() = 0;
    virtual void set_param_value(param_value value, bool from_host) = 0;
    virtual param_value get_previous_param_value() = 0;
    virtual bool is_dirty() = 0;
    virtual void reset_to_default() = 0;
    virtual bool get_is_reset() = 0;
    virtual bool get_is_default() = 0;
    virtual bool get_string_from_value(param_value value, std::string& text, int precision) = 0;
    virtual bool get_value_from_string(std::string text, param_value& value) = 0;
    // Bit 1: the host shows no control; bit 2: the component's bypass switch.
    virtual uint32_t get_flags() = 0;
};

class icomponent_v1 : public iobject, public std::enable_shared_from_this<icomponent_v1> {
public:
    virtual std::shared_ptr<iview_v1> create_view() = 0;
    virtual std::string get_name() = 0;
    virtual std::string get_vendor() = 0;
    virtual version_record get_version() = 0;
    virtual std::shared_ptr<ihost_v1> get_host() = 0;
    virtual void initialize(std::shared_ptr<ihost_v1> host) = 0;
    virtual void terminate() = 0;
    virtual void init_component() = 0;
    virtual bool set_state(std::vector<uint8_t>& blob, bool from_host) = 0;
    virtual std::vector<uint8_t> get_state() = 0;
    virtual size_t get_state_size() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void save_cancel_state() = 0;
    virtual void save_state(bool begin) = 0;
    virtual void flush_state_stack() = 0;
    virtual int get_parameter_count() = 0;
    virtual std::shared_ptr<iparameter_v1> get_parameter(int index) = 0;
    virtual std::shared_ptr<iparameter_v1> get_parameter(uid id) = 0;
    virtual std::shared_ptr<iparameter_v1> get_parameter(std::string name) = 0;
    virtual std::shared_ptr<iview_v1> get_view() = 0;
    virtual void notify(event e) = 0;
    virtual void lookup_color(int x, int y, const param_argb& in, param_argb& out) = 0;
    virtual void open_manual() = 0;
    virtual bool has_bypass() = 0;
    virtual void set_bypass(bool on) = 0;
    virtual bool get_bypass() = 0;
    virtual void reset_to_default() = 0;
    virtual void cancel_effect() = 0;
    virtual void handle_unknown_parameter(uid id, const param_value& value, bool from_host) = 0;
};

class ihost_v1 : public iobject {
public:
    virtual uint32_t get_type() = 0;
    virtual std::string get_vendor() = 0;
    virtual std::string get_name() = 0;
    virtual version_record get_version() = 0;
    virtual uint32_t get_language() = 0;
    virtual bool get_host_window(void** window) = 0;
    virtual project_info get_project_info() = 0;
    virtual bool has_working_color_profile() = 0;
    virtual bool convert_to_working_color_profile(param_argb& colour) = 0;
    virtual bool convert_to_monitor_color_profile(image& picture) = 0;
    virtual bool schedule_render() = 0;
    virtual void notify(event e) = 0;
    virtual bool component_is_dirty() = 0;
    virtual bool has_legacy_parameters() = 0;
};

class iview_v1 : public iobject, public std::enable_shared_from_this<iview_v1> {
public:
    virtual rect get_rect() const = 0;
    virtual bool open(std::shared_ptr<window> window) = 0;
    virtual void close() = 0;
    virtual bool is_open() = 0;
    virtual bool idle() = 0;
    virtual void init_view() = 0;
    virtual void set_control_from_parameter(std::shared_ptr<iparameter_v1> parameter, bool from_host) = 0;
    virtual void update_controls(bool from_host) = 0;
    virtual void register_parameter_change_listener(iparameter_change_listener_v1* listener) = 0;
    virtual void unregister_parameter_change_listener(iparameter_change_listener_v1* listener) = 0;
};

// The query_interface answer shared by every framework class; a null `out`
// only asks whether the interface is there.
inline bool answer_interface(iobject* self, uid own_id, const std::string& name, iobject** out) {
    const bool match = uid(name) == own_id;
    if (out) *out = match ? self : nullptr;
    return match;
}

}  // namespace kv1
