#pragma once
// The strip across the top of the editor's column: logo and manual in the
// upper half; presets (menu, name, save, delete), LUT export, undo, redo,
// reset-and-close, reset and bypass in the lower half.

#include "controls/kv_button.h"
#include "controls/kv_small_controls.h"
#include "kv_source/kv1_interfaces.h"
#include "kv_source/kv1_window.h"
#include "preset_manager.h"
#include "vstgui/vstgui.h"

#include <memory>
#include <string>

namespace kv1 {

class CKVPluginToolbar : public VSTGUI::CAutoLayoutContainerView,
                         public VSTGUI::IControlListener,
                         private preset_manager,
                         public iparameter_change_listener_v1 {
public:
    CKVPluginToolbar(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, std::weak_ptr<icomponent_v1> component,
                     std::weak_ptr<kv1::window> window);
    CKVPluginToolbar(const CKVPluginToolbar& other);
    ~CKVPluginToolbar() override;

    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
    VSTGUI::CView* newCopy() const override { return new CKVPluginToolbar(*this); }
    void layoutViews() override;
    void valueChanged(VSTGUI::CControl* control) override;
    void parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) override;

    void load_preset_list();
    void select_preset_entry(const std::string& name);
    void enable_delete_button();
    using preset_manager::presets_folder;

    // The one drop-down theme of every editor.
    static VSTGUI::GenericOptionMenuTheme& theme();

    bool in_timer_callback = false;
    uint32_t language = 0;
    VSTGUI::SharedPointer<VSTGUI::CViewContainer> top_panel;
    VSTGUI::SharedPointer<VSTGUI::CViewContainer> preset_panel;
    VSTGUI::SharedPointer<VSTGUI::CView> logo;
    VSTGUI::SharedPointer<CKVButton> manual_button;
    VSTGUI::SharedPointer<CKVBitmap> delete_icon;
    VSTGUI::SharedPointer<CKVBitmap> delete_icon_disabled;
    VSTGUI::SharedPointer<VSTGUI::COptionMenu> preset_menu;
    VSTGUI::SharedPointer<VSTGUI::CTextEdit> preset_name;
    VSTGUI::SharedPointer<CKVButton> save_button;
    VSTGUI::SharedPointer<CKVButton> delete_button;
    VSTGUI::SharedPointer<CKVButton> export_button;
    VSTGUI::SharedPointer<CKVButton> undo_button;
    VSTGUI::SharedPointer<CKVButton> redo_button;
    VSTGUI::SharedPointer<CKVButton> close_button;
    VSTGUI::SharedPointer<CKVButton> reset_button;
    VSTGUI::SharedPointer<CKVButton> bypass_button;
    VSTGUI::SharedPointer<VSTGUI::CFrame> frame;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> timer;
    std::weak_ptr<icomponent_v1> component;
    std::weak_ptr<kv1::window> window;
    bool export_requested = false;
    // A bypass switched while a timer call runs its modal dialog: applied at
    // the next tick (-1 none, else the value for set_bypass).
    int pending_bypass = -1;

private:
    void timer_tick();
    void load_preset(const std::string& title);
    void save_preset();
    void delete_current_preset();
    void apply_bypass(const std::shared_ptr<icomponent_v1>& c, bool bypass);
    bool ask(const std::string& bilingual);
    void show_error(const std::string& bilingual);
    bool alert(const std::string& bilingual, bool question);
};

}  // namespace kv1
