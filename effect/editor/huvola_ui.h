#pragma once
// The effect's editor: the preview on the left, the top bar and the column
// with the cone, the point tools and the skin-tone and global controls.
// Every control reports to this view, which writes the component's
// parameters; parameter changes come back through set_control_from_parameter.

#include "controls/bi_cone.h"
#include "controls/kv_button.h"
#include "controls/kv_image_preview.h"
#include "controls/kv_scroll_view.h"
#include "controls/kv_sliders.h"
#include "controls/kv_small_controls.h"
#include "kv_source/kv1_view.h"
#include "vstgui/vstgui.h"

#include <memory>
#include <string>

namespace kv1 {

class CKVPluginToolbar;

// Tags of the tools that act on the cone as a whole.
namespace action_tag {
inline const VSTGUI::int32 delete_point = VSTGUI::int32(fnv1a("Delete Point"));
inline const VSTGUI::int32 delete_all = VSTGUI::int32(fnv1a("Delete All"));
inline const VSTGUI::int32 eyedropper_add = VSTGUI::int32(fnv1a("Eyedropper Add"));
inline const VSTGUI::int32 three_way = VSTGUI::int32(fnv1a("3-Way Color Correction"));
inline const VSTGUI::int32 two_way = VSTGUI::int32(fnv1a("2-Way Color Correction"));
inline const VSTGUI::int32 undo = VSTGUI::int32(fnv1a("Undo"));
inline const VSTGUI::int32 redo = VSTGUI::int32(fnv1a("Redo"));
}  // namespace action_tag

inline VSTGUI::int32 tag_of(uid id) {
    return VSTGUI::int32(id.value);
}
inline uid uid_of_tag(VSTGUI::int32 tag) {
    return uid(uint32_t(tag));
}

// One position of the editor's own history, beside the component's undo ring.
struct ui_state {
    int32_t selected_point = -1;
    float slider_values[6] = {-1, -1, -1, -1, -1, -1};
    double saved_values[6] = {-1, -1, -1, -1, -1, -1};
};

class huvola_ui : public cview_v1,
                  public VSTGUI::CBaseObject,
                  private VSTGUI::IMouseObserver,
                  public VSTGUI::IKeyboardHook {
public:
    explicit huvola_ui(std::weak_ptr<icomponent_v1> component);
    ~huvola_ui() override;

    void close() override;
    bool idle() override;
    void init_view() override;
    void set_control_from_parameter(std::shared_ptr<iparameter_v1> parameter, bool from_host) override;

    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    virtual void set_preview_image(image& picture);
    // The component's hand-over of a rendered preview.
    void set_preview_image(const std::shared_ptr<image>& picture);

    void onMouseEntered(VSTGUI::CView* view, VSTGUI::CFrame* frame) override;
    void onMouseExited(VSTGUI::CView* view, VSTGUI::CFrame* frame) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::int32 onKeyDown(const VSTGUI::VstKeyCode& key, VSTGUI::CFrame* frame) override;
    VSTGUI::int32 onKeyUp(const VSTGUI::VstKeyCode& key, VSTGUI::CFrame* frame) override;

    void undo_step();
    void redo_step();
    void record_undo_step(bool advance);
    void show_point_controls(bool visible);
    void select_point(CBiCone* on, VSTGUI::int32 index);
    void update_auto_radius_all();
    virtual void select_first_point();

    VSTGUI::SharedPointer<VSTGUI::CFrame> frame;
    CBiCone* cone = nullptr;
    uid pick_tag = invalid_uid;
    CKVButton* eyedropper_add_button = nullptr;
    CKVButton* enabled_button = nullptr;
    CKVButton* auto_radius_button = nullptr;
    CKVButton* mask_button = nullptr;
    CKVButton* auto_radius_all_button = nullptr;
    CKVButton* delete_point_button = nullptr;
    CKVButton* delete_all_button = nullptr;
    CKVImagePreview<huvola_ui>* preview = nullptr;
    CKVScrollView* preview_scroll = nullptr;
    CKVButton* pipette_button[2] = {};
    CKVColorPanel* color_panel[2] = {};
    CHueSlider* hue_slider[2] = {};
    CChromaSlider* chroma_slider[2] = {};
    CLumaSlider* luma_slider[2] = {};
    CKVTextEdit* hue_field[2] = {};
    CKVTextEdit* chroma_field[2] = {};
    CKVTextEdit* luma_field[2] = {};
    VSTGUI::CHorizontalSwitch* fall_off_switch = nullptr;
    CSimpleSlider* radius_slider = nullptr;
    CKVTextEdit* radius_field = nullptr;
    CBlocker* radius_blocker = nullptr;
    CSkintoneSlider* protect_slider = nullptr;
    CKVTextEdit* protect_field = nullptr;
    CSkintoneSlider* boost_slider = nullptr;
    CKVTextEdit* boost_field = nullptr;
    CSkintoneSlider* skin_hue_slider = nullptr;
    CKVTextEdit* skin_hue_field = nullptr;
    CCCLSlider* contrast_slider = nullptr;
    CKVTextEdit* contrast_field = nullptr;
    VSTGUI::CCheckBox* contrast_x8_box = nullptr;
    CCCLSlider* global_chroma_slider = nullptr;
    CKVTextEdit* global_chroma_field = nullptr;
    VSTGUI::CCheckBox* global_chroma_x8_box = nullptr;
    CCCLSlider* global_luminance_slider = nullptr;
    CKVTextEdit* global_luminance_field = nullptr;
    VSTGUI::CCheckBox* global_luminance_x8_box = nullptr;
    ui_state ui_states[32];
    int32_t ui_state_end = 0;
    int32_t ui_state_count = 0;
    int32_t ui_state_pos = 0;
    bool saved_bypass = false;

    // Views the layout makes beside the members above (for tests and the
    // screens): the top bar, the column and its three panels.
    CKVPluginToolbar* toolbar = nullptr;
    VSTGUI::CScrollView* side_scroll = nullptr;
    VSTGUI::CViewContainer* point_panel = nullptr;
    VSTGUI::CViewContainer* skin_panel = nullptr;
    VSTGUI::CViewContainer* global_panel = nullptr;
    // The panels' shared background while the editor is open.
    CCachedNinePartTiledBitmap* panel_background = nullptr;

    // The view's native window (parent of alert boxes), null while closed.
    void* native_window() const;
    std::shared_ptr<kv1::window> editor_window() const { return window; }

private:
    // init_view's parts, one per panel.
    void build_point_panel(uint32_t language, VSTGUI::CBitmap* handle);
    void build_skin_panel(uint32_t language, VSTGUI::CBitmap* handle);
    void build_global_panel(uint32_t language, VSTGUI::CBitmap* handle);
    void drop_frame();

    // valueChanged's parts.
    void selection_changed(const std::shared_ptr<icomponent_v1>& c);
    void delete_point(const std::shared_ptr<icomponent_v1>& c);
    void delete_all(const std::shared_ptr<icomponent_v1>& c);
    void write_parameter(const std::shared_ptr<icomponent_v1>& c, VSTGUI::CControl* control, float v);
    bool tool_pressed(const std::shared_ptr<icomponent_v1>& c, VSTGUI::CControl* control, float v);
    void place_greys(const std::shared_ptr<icomponent_v1>& c, bool three_way);
    void arm_pick(const std::shared_ptr<icomponent_v1>& c, VSTGUI::int32 tag);

    // set_control_from_parameter without telling the view's listeners: the
    // controls that show the parameter take its value.
    void show_parameter(const std::shared_ptr<iparameter_v1>& parameter, bool from_host);
    // show_parameter's colour step for one side.
    void show_colour(int side, double r, double g, double b, bool from_host, VSTGUI::CView* focus);

    void restore_ui_state(const ui_state& state);
};

}  // namespace kv1
