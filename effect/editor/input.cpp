// Input outside the controls (the colour pick, Ctrl+Z and Ctrl+Shift+Z),
// the editor's own history of slider positions beside the component's undo
// ring, and point selection from code.
#include "editor/huvola_ui.h"
#include "kv_source/kv1_parameter.h"

#include <algorithm>

namespace kv1 {

using namespace VSTGUI;

// Empty because the editor registers itself as a mouse observer while a pick is armed, and the
// observer interface asks for these hooks; entering or leaving a view changes nothing.
void huvola_ui::onMouseEntered(CView*, CFrame*) {}
void huvola_ui::onMouseExited(CView*, CFrame*) {}

// Reached only while a pick is armed, between arm_pick and the click. The magnifier follows the
// pointer, and each move is reported as handled.
CMouseEventResult huvola_ui::onMouseMoved(CFrame*, const CPoint& where, const CButtonState&) {
    if (preview_scroll && frame) preview_scroll->setMagnifierPosition(where);
    return kMouseEventHandled;
}

// The click that ends a colour pick. Clicks from another frame are passed on, and so is any button
// state other than the plain left button. The magnifier is switched off and the observer is
// dropped before anything else, so no later move can reposition it. The picked colour is then
// written either into a new point (the eyedropper-add tool) or into the parameter that pick_tag
// names (a pipette).
CMouseEventResult huvola_ui::onMouseDown(CFrame* from, const CPoint&, const CButtonState& buttons) {
    if (!frame || from != frame.get()) return kMouseEventNotHandled;
    if (buttons.getButtonState() != kLButton) return kMouseEventNotHandled;
    if (preview_scroll) preview_scroll->setMagnifierEnabled(false);
    frame->unregisterMouseObserver(this);
    // With no preview scroll view there is nothing to sample, and opaque white is used instead.
    const CColor picked = preview_scroll ? preview_scroll->pickedColor : CColor(255, 255, 255, 255);
    frame->invalid();
    // The components are scaled from 0..255 to the 0..1 range that param_argb holds, so 128
    // becomes about 0.502.
    const float r = picked.red / 255.0f, g = picked.green / 255.0f, b = picked.blue / 255.0f;
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c) return kMouseEventHandled;

    // Eyedropper add takes the first slot whose source and target are both still at their
    // defaults. If all six slots are in use, no point is added and the loop ends without a
    // selection.
    if (pick_tag == uid_of_tag(action_tag::eyedropper_add)) {
        if (eyedropper_add_button) eyedropper_add_button->setValue(0.0f);
        for (int p = 0; p < 6; ++p) {
            auto source = c->get_parameter(uid("Source Color " + std::to_string(p)));
            auto target = c->get_parameter(uid("Target Color " + std::to_string(p)));
            if (!source || !target || !source->get_is_default() || !target->get_is_default()) continue;
            param_value value = source->get_param_value();
            value.value.argb = {1.0f, r, g, b};
            // Both sides get the picked colour, so the new point starts out with no colour shift.
            target->set_param_value(value, false);
            source->set_param_value(value, false);
            select_point(cone, p);
            break;
        }
    } else {
        // Finds which pipette armed the pick by comparing tags: 0 is the source side and 1 the
        // target side. That button is popped back out.
        int side = -1;
        for (int i = 0; i < 2 && side < 0; ++i)
            if (pipette_button[i] && uid_of_tag(pipette_button[i]->getTag()) == pick_tag) side = i;
        if (side >= 0) pipette_button[side]->setValue(0.0f);
        if (auto param = c->get_parameter(pick_tag)) {
            if (side >= 0) {
                hue_slider[side]->savedValue = -1.0;
                chroma_slider[side]->savedValue = -1.0;
                luma_slider[side]->savedValue = -1.0;
            }
            param_value value = param->get_param_value();
            value.value.argb = {1.0f, r, g, b};
            param->set_param_value(value, false);
        }
    }
    // Writes the state after the pick into the ring slot that the begin-edit step advanced to,
    // without advancing again. Undo then returns to the state before the pick.
    record_undo_step(false);
    pick_tag = invalid_uid;
    // arm_pick forced bypass on so the preview shows unprocessed colours during the pick. The
    // value it saved is restored here.
    if (auto bypass = std::dynamic_pointer_cast<cparameter_boolean_v1>(c->get_parameter(uid("Global Bypass"))))
        bypass->set_value(saved_bypass, false);
    // Parks the magnifier at (-1, -1), left of and above the frame's origin.
    if (preview_scroll) preview_scroll->setMagnifierPosition(CPoint(-1, -1));
    c->save_state(false);
    return kMouseEventHandled;
}

// Ctrl+Z undoes and Ctrl+Shift+Z redoes. Returning 1 consumes the key, and -1 leaves it for the
// frame and host.
int32 huvola_ui::onKeyDown(const VstKeyCode& key, CFrame* from) {
    if (from && key.character == 'z' && (key.modifier & MODIFIER_CONTROL)) {
        if (key.modifier & MODIFIER_SHIFT)
            redo_step();
        else
            undo_step();
        return 1;
    }
    return -1;
}

int32 huvola_ui::onKeyUp(const VstKeyCode&, CFrame*) {
    return -1;
}

// The editor keeps a ring of 32 ui_state slots beside the component's own undo ring, and
// save_state(advance) keeps the two in step. ui_state_pos is the current step, ui_state_end the
// newest, and ui_state_count how many slots are valid, at most 32. Slots are addressed by pos &
// 31, so step 37 uses slot 5 and the oldest entries are overwritten. Example: with pos = end = 5
// and count 5, advancing writes slot 5, then pos becomes 6, end becomes 6 and count becomes 6.
void huvola_ui::record_undo_step(bool advance) {
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c) return;
    c->save_state(advance);
    ui_state& entry = ui_states[ui_state_pos & 31];
    entry.selected_point = cone ? cone->selectedPoint : -1;
    for (int i = 0; i < 2; ++i) {
        CColorComponentSlider* sliders[3] = {hue_slider[i], chroma_slider[i], luma_slider[i]};
        for (int k = 0; k < 3; ++k) {
            // Slot layout is hue 0/1, chroma 2/3, luma 4/5 (source, target). Luma is stored only
            // when chroma exists, which mirrors the guard in restore_ui_state.
            if (!sliders[k] || (k > 0 && !chroma_slider[i])) continue;
            entry.slider_values[2 * k + i] = sliders[k]->getValue();
            entry.saved_values[2 * k + i] = sliders[k]->savedValue;
        }
    }
    if (advance) {
        const int32_t old = ui_state_pos;
        ++ui_state_pos;
        // end and count grow only when the advance starts at or past the newest step. After undo
        // has moved pos back, advancing leaves end where it is.
        if (old >= ui_state_end) {
            ui_state_end = ui_state_pos;
            ui_state_count = std::min(ui_state_count + 1, 32);
        }
    }
}

void huvola_ui::restore_ui_state(const ui_state& state) {
    select_point(cone, state.selected_point);
    for (int i = 0; i < 2; ++i) {
        if (chroma_slider[i]) {
            chroma_slider[i]->setValue(state.slider_values[2 + i]);
            chroma_slider[i]->savedValue = state.saved_values[2 + i];
            luma_slider[i]->setValue(state.slider_values[4 + i]);
            luma_slider[i]->savedValue = state.saved_values[4 + i];
        }
        if (hue_slider[i]) {
            hue_slider[i]->setValue(state.slider_values[i]);
            hue_slider[i]->savedValue = state.saved_values[i];
        }
    }
}

// The component undoes first. The editor steps back only while an older valid slot exists, that is
// while pos > end - count. With end 6 and count 6, pos can fall to 0. The controls are shown or
// hidden to match the restored selection.
void huvola_ui::undo_step() {
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c || !frame) return;
    c->undo();
    if (ui_state_pos > ui_state_end - ui_state_count) {
        --ui_state_pos;
        restore_ui_state(ui_states[ui_state_pos & 31]);
    }
    show_point_controls(cone && cone->selectedPoint != -1);
}

void huvola_ui::redo_step() {
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c || !frame) return;
    c->redo();
    // Redo may move forward up to end. The slot at end holds the after-edit state written by
    // record_undo_step(false).
    if (ui_state_pos < ui_state_end) {
        ++ui_state_pos;
        restore_ui_state(ui_states[ui_state_pos & 31]);
    }
    show_point_controls(cone && cone->selectedPoint != -1);
}

// Shows or hides every control tied to the selected point. Null entries are views that are not
// built and are skipped.
void huvola_ui::show_point_controls(bool visible) {
    if (!frame) return;
    CView* views[23] = {color_panel[0],  pipette_button[0],   hue_slider[0],  chroma_slider[0],   luma_slider[0],
                        hue_field[0],    chroma_field[0],     luma_field[0],  color_panel[1],     pipette_button[1],
                        hue_slider[1],   chroma_slider[1],    luma_slider[1], hue_field[1],       chroma_field[1],
                        luma_field[1],   delete_point_button, mask_button,    auto_radius_button, enabled_button,
                        fall_off_switch, radius_slider,       radius_field};
    for (CView* v : views)
        if (v) v->setVisible(visible);
}

void huvola_ui::select_point(CBiCone* on, int32 index) {
    // Re-selecting the same index does nothing. An index of 6 or more becomes -1, meaning no
    // selection. The change is bracketed by begin and end edit like a user edit and then marked
    // dirty for redraw.
    if (!on || on->selectedPoint == index) return;
    on->beginEdit();
    on->selectedPoint = index < 6 ? index : -1;
    on->valueChanged();
    on->endEdit();
    on->setDirty(true);
}

// The all-points button reads as on only if no Auto Radius parameter is false. Its value is
// written only when it has to flip.
void huvola_ui::update_auto_radius_all() {
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c || !auto_radius_all_button) return;
    for (int p = 0; p < 6; ++p) {
        auto a = std::dynamic_pointer_cast<cparameter_boolean_v1>(c->get_parameter("Auto Radius " + std::to_string(p)));
        if (a && !a->get_value()) {
            if (auto_radius_all_button->getValue() > 0.5f) auto_radius_all_button->setValue(0.0f);
            return;
        }
    }
    if (auto_radius_all_button->getValue() < 0.5f) auto_radius_all_button->setValue(1.0f);
}

void huvola_ui::select_first_point() {
    if (!cone) return;
    // The selection is cleared first, because select_point does nothing when asked for the index
    // it already has. This way the first point in use fires a fresh change even if it was selected
    // before. If no point is in use, the selection stays at -1.
    if (cone->selectedPoint != -1) {
        cone->beginEdit();
        cone->selectedPoint = -1;
        cone->valueChanged();
        cone->endEdit();
        cone->setDirty(true);
    }
    if (std::shared_ptr<icomponent_v1> c = component.lock())
        for (int p = 0; p < 6; ++p) {
            auto s = c->get_parameter(uid("Source Color " + std::to_string(p)));
            auto t = c->get_parameter(uid("Target Color " + std::to_string(p)));
            if (s && t && (!s->get_is_default() || !t->get_is_default())) {
                select_point(cone, p);
                break;
            }
        }
    valueChanged(cone);
    cone->invalid();
}

}  // namespace kv1
