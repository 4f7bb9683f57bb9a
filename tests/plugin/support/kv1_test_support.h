#pragma once
// Shared helpers of the plug-in's tests: a component with the effect's
// 52-parameter table, a host and a view that record what reaches them.

#include "kv_source/kv1_component.h"
#include "kv_source/kv1_host.h"
#include "kv_source/kv1_parameter.h"
#include "kv_source/kv1_view.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv1_test {

// Boolean parameters with the effect's flags: 1 (no host control), 3 (also bypass).
class flagged_boolean : public kv1::cparameter_boolean_v1 {
public:
    flagged_boolean(std::weak_ptr<kv1::icomponent_v1> c, std::string name, bool def, uint32_t flags)
        : cparameter_boolean_v1(std::move(c), std::move(name), def), flags_(flags) {}
    uint32_t get_flags() override { return flags_; }

private:
    uint32_t flags_;
};

// The effect's 52 parameters in their order, with their types, ranges,
// defaults and flags; lookup_color copies the colour. Records every event.
class stub_component : public kv1::ccomponent_v1 {
public:
    void init_component() override;
    void notify(kv1::event e) override { events.push_back(e); }
    void lookup_color(int, int, const kv1::param_argb& in, kv1::param_argb& out) override { out = in; }
    std::shared_ptr<kv1::iview_v1> create_view() override;

    // Test access to the base's ring and stored states.
    int32_t ring_top() const { return top; }
    int32_t ring_depth() const { return depth; }
    int32_t ring_position() const { return position; }
    void set_view(std::shared_ptr<kv1::iview_v1> v) { view = std::move(v); }
    void clear_stored_states() {
        default_state.clear();
        cancel_state.clear();
    }

    std::vector<kv1::event> events;
};

// The 52 names in list order.
std::vector<std::string> effect_parameter_names();

// A host that records the events it is given before handling them as the
// default host does; the window and language it reports can be set.
class recording_host : public kv1::chost_v1 {
public:
    using chost_v1::chost_v1;
    void notify(kv1::event e) override {
        events.push_back(e);
        chost_v1::notify(e);
    }
    bool get_host_window(void** w) override {
        if (!host_window) return false;
        *w = host_window;
        return true;
    }
    uint32_t get_language() override { return language; }

    std::vector<kv1::event> events;
    void* host_window = nullptr;
    uint32_t language = 0;
    // Kinds of the recorded events, in order.
    std::vector<uint32_t> kinds() const;
};

// A view that records the parameters shown in it. Without a window it
// counts as open while `open_flag` is set, so tests need no window.
class recording_view : public kv1::cview_v1 {
public:
    using cview_v1::cview_v1;
    bool is_open() override { return open_flag || cview_v1::is_open(); }
    void set_control_from_parameter(std::shared_ptr<kv1::iparameter_v1> p, bool from_host) override {
        shown.emplace_back(p ? p->get_name() : std::string(), from_host);
        cview_v1::set_control_from_parameter(std::move(p), from_host);
    }
    void init_view() override { ++init_count; }

    bool open_flag = false;
    int init_count = 0;
    std::vector<std::pair<std::string, bool>> shown;
};

// A stub component owned by a shared pointer and initialised with a
// recording host; the view, when asked for, is a recording view set in.
struct fixture_component {
    std::shared_ptr<stub_component> component;
    std::shared_ptr<recording_host> host;
    std::shared_ptr<recording_view> view;

    explicit fixture_component(bool with_view = true);
    ~fixture_component();
};

}  // namespace kv1_test
