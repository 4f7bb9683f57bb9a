// The editor view's life: construction, closing, the idle turn and the
// hand-over of preview images.
#include "editor/huvola_ui.h"
#include "kv_source/kv1_parameter.h"
#include "kv_source/kv1_window.h"

namespace kv1 {

using namespace VSTGUI;

// Holds the component only weakly. The component keeps this view through a shared pointer in
// create_view, so a strong pointer back would form a cycle.
huvola_ui::huvola_ui(std::weak_ptr<icomponent_v1> owner) : cview_v1(std::move(owner)) {}

huvola_ui::~huvola_ui() {
    // A view destroyed while still open takes its frame down with it, so
    // that no frame outlives the hooks it points at.
    drop_frame();
}

// Can be called more than once, since it returns early when there is no frame. Both hooks are
// unregistered before the frame closes. All control pointers are then nulled, so any later null
// check sees that the controls are gone.
void huvola_ui::drop_frame() {
    if (!frame) return;
    frame->unregisterMouseObserver(this);
    frame->unregisterKeyboardHook(this);
    if (frame->isOpen()) frame->close();
    frame = nullptr;
    // The closed frame released every control: none may be reached again.
    cone = nullptr;
    eyedropper_add_button = enabled_button = auto_radius_button = mask_button = nullptr;
    auto_radius_all_button = delete_point_button = delete_all_button = nullptr;
    preview = nullptr;
    preview_scroll = nullptr;
    for (int i = 0; i < 2; ++i) {
        pipette_button[i] = nullptr;
        color_panel[i] = nullptr;
        hue_slider[i] = nullptr;
        chroma_slider[i] = nullptr;
        luma_slider[i] = nullptr;
        hue_field[i] = chroma_field[i] = luma_field[i] = nullptr;
    }
    fall_off_switch = nullptr;
    radius_slider = nullptr;
    radius_field = protect_field = boost_field = skin_hue_field = nullptr;
    contrast_field = global_chroma_field = global_luminance_field = nullptr;
    radius_blocker = nullptr;
    protect_slider = boost_slider = skin_hue_slider = nullptr;
    contrast_slider = global_chroma_slider = global_luminance_slider = nullptr;
    contrast_x8_box = global_chroma_x8_box = global_luminance_x8_box = nullptr;
    toolbar = nullptr;
    side_scroll = nullptr;
    point_panel = skin_panel = global_panel = nullptr;
    panel_background = nullptr;
}

// Null when there is no window. The result is the parent for alert boxes.
void* huvola_ui::native_window() const {
    return window ? window->ns_window : nullptr;
}

// Turns off every mask and the bypass, because masked points paint their area magenta and bypass
// skips the grade. Rendering is then normal once the editor is gone. An armed pick is abandoned
// before the frame is dropped, and listeners are cleared before the window closes.
void huvola_ui::close() {
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (c) {
        for (int p = 0; p < 6; ++p)
            if (auto mask = std::dynamic_pointer_cast<cparameter_boolean_v1>(
                    c->get_parameter(uid("Mask " + std::to_string(p)))))
                mask->set_value(false, false);
        if (auto bypass = std::dynamic_pointer_cast<cparameter_boolean_v1>(c->get_parameter(uid("Global Bypass"))))
            bypass->set_value(false, false);
    }
    if (frame) {
        if (pick_tag != invalid_uid) frame->unregisterMouseObserver(this);
        pick_tag = invalid_uid;
    }
    drop_frame();
    listeners.clear();
    if (window && window->is_open()) window->close();
}

// Pumps pending window messages and lets the preview run its idle work. When dirty views are not
// redrawn on the main thread by themselves, they are redrawn here. Always returns true.
bool huvola_ui::idle() {
    if (window) window->pop_pending_messages();
    if (preview && frame) preview->idle();
    if (frame && !CView::kDirtyCallAlwaysOnMainThread) frame->invalidateDirtyViews();
    return true;
}

void huvola_ui::set_preview_image(image& picture) {
    if (preview && frame) preview->set_image(picture);
}

// A null image is ignored.
void huvola_ui::set_preview_image(const std::shared_ptr<image>& picture) {
    if (picture) set_preview_image(*picture);
}

}  // namespace kv1
