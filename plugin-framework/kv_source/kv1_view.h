#pragma once
// The editor view base: window size, opening, parameter-to-control updates and
// the undo states of edit gestures.

#include "kv_source/kv1_interfaces.h"
#include "kv_source/kv1_window.h"
#include "vstgui/controls.h"

#include <set>

namespace kv1 {

class cview_v1 : public iview_v1, public VSTGUI::IControlListener {
public:
    static const uid ifc_id;

    explicit cview_v1(std::weak_ptr<icomponent_v1> component);
    ~cview_v1() override;

    bool query_interface(const std::string& name, iobject** out) override;
    rect get_rect() const override;
    bool open(std::shared_ptr<window> window) override;
    void close() override;
    bool is_open() override;
    bool idle() override;
    void init_view() override;
    void set_control_from_parameter(std::shared_ptr<iparameter_v1> parameter, bool from_host) override;
    void update_controls(bool from_host) override;
    void register_parameter_change_listener(iparameter_change_listener_v1* listener) override;
    void unregister_parameter_change_listener(iparameter_change_listener_v1* listener) override;

    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    // The window size for a screen of sw x sh points.
    static rect rect_for_screen(double sw, double sh);

protected:
    std::weak_ptr<icomponent_v1> component;
    std::shared_ptr<kv1::window> window;
    std::set<iparameter_change_listener_v1*> listeners;

private:
    void record_edit(VSTGUI::CControl* control, bool begin);
};

}  // namespace kv1
