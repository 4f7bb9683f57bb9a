// Control values to parameters: the dispatch of every editor control, the
// selection change, Delete Point, Delete All and the parameter writes.
#include "editor/huvola_ui.h"
#include "kv_source/kv1_parameter.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

namespace kv1 {

using namespace VSTGUI;

namespace {

constexpr double pi = 3.14159265358979323846;

// The leading number of a field's text as atof reads it in the "C" locale,
// whatever locale the host runs in: "12abc" is 12, "abc" 0.
double leading_number(const std::string& text) {
    // The "C" locale is created on the first call and reused for every later call, so a decimal
    // point is always read as '.'.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text.c_str(), nullptr, c_locale);
}

std::string point_text(int32 selected) {
    return std::to_string(selected);
}

template <class T>
std::shared_ptr<T> typed(const std::shared_ptr<icomponent_v1>& c, const std::string& name) {
    // The result is null when the parameter is not of type T.
    return std::dynamic_pointer_cast<T>(c->get_parameter(name));
}

}  // namespace

void huvola_ui::valueChanged(CControl* control) {
    if (!control) return;
    const int32 tag = control->getTag();
    std::shared_ptr<icomponent_v1> c = component.lock();
    const float v = control->getValue();

    // Tool presses and the point selection are handled before the component check, because neither
    // needs a live component.
    if (tool_pressed(c, control, v)) return;
    if (control == cone) {
        selection_changed(c);
        return;
    }
    if (!c) return;
    // The delete buttons act on the press (a value above 0.5), and the button's own value is still
    // written afterwards.
    if (v > 0.5f && control == delete_point_button) delete_point(c);
    if (v > 0.5f && control == delete_all_button) delete_all(c);
    write_parameter(c, control, v);
    // The all button copies its state to Auto Radius 0 to 5, one parameter per point.
    if (control == auto_radius_all_button) {
        for (int p = 0; p < 6; ++p)
            if (auto a = typed<cparameter_boolean_v1>(c, "Auto Radius " + std::to_string(p)))
                a->set_value(v > 0.5f, false);
    }
    (void)tag;
}

void huvola_ui::selection_changed(const std::shared_ptr<icomponent_v1>& c) {
    if (!frame || !cone) return;
    const std::string s = point_text(cone->selectedPoint);
    const char* words[2] = {"Source", "Target"};
    for (int i = 0; i < 2; ++i) {
        // Both colour rows are rebound to the selected point; point 2, for example, gives "Source
        // Color 2" and "Target Color 2".
        const int32 id = tag_of(uid(std::string(words[i]) + " Color " + s));
        CControl* controls[8] = {color_panel[i], pipette_button[i], hue_slider[i],   chroma_slider[i],
                                 luma_slider[i], hue_field[i],      chroma_field[i], luma_field[i]};
        for (CControl* control : controls) control->setTag(id);
    }
    show_point_controls(cone->selectedPoint != -1);
    enabled_button->setTag(tag_of(uid("Enabled " + s)));
    mask_button->setTag(tag_of(uid("Mask " + s)));
    auto_radius_button->setTag(tag_of(uid("Auto Radius " + s)));
    fall_off_switch->setTag(tag_of(uid("Fall Off " + s)));
    radius_slider->setTag(tag_of(uid("Radius " + s)));
    radius_field->setTag(tag_of(uid("Radius " + s)));
    // While auto radius is on, the blocker covers the radius controls and the field refuses focus.
    if (c)
        if (auto a = typed<cparameter_boolean_v1>(c, "Auto Radius " + s)) {
            const bool on = a->get_value();
            radius_blocker->setVisible(on);
            radius_field->setWantsFocus(!on);
        }
    update_controls(false);
}

void huvola_ui::delete_point(const std::shared_ptr<icomponent_v1>& c) {
    if (!cone) return;
    const std::string s = point_text(cone->selectedPoint);
    const char* names[7] = {"Enabled ",      "Mask ",   "Auto Radius ", "Source Color ",
                            "Target Color ", "Radius ", "Fall Off "};
    std::shared_ptr<iparameter_v1> found[7];
    for (int k = 0; k < 7; ++k) found[k] = c->get_parameter(std::string(names[k]) + s);
    // Nothing is reset unless both colour parameters of the point exist. When they do, every
    // parameter that was found is reset, and the point is then deselected.
    if (!found[3] || !found[4]) return;
    for (auto& p : found)
        if (p) p->reset_to_default();
    select_point(cone, -1);
    update_controls(false);
}

void huvola_ui::delete_all(const std::shared_ptr<icomponent_v1>& c) {
    // Every parameter is reset by index, the global ones included.
    const int n = c->get_parameter_count();
    for (int i = 0; i < n; ++i)
        if (auto p = c->get_parameter(i)) p->reset_to_default();
    if (cone) select_point(cone, -1);
    update_controls(false);
}

// A committed value field, of either kind below, then shows the value the
// effect holds, and its slider with it: also where the value did not change
// (a text that reads as the value it had, or as no number), when the
// parameter tells the view nothing.
void huvola_ui::write_parameter(const std::shared_ptr<icomponent_v1>& c, CControl* control, float v) {
    // The control's tag maps back to a parameter uid; a control whose tag names no parameter is
    // ignored.
    std::shared_ptr<iparameter_v1> param = c->get_parameter(uid_of_tag(control->getTag()));
    if (!param || !frame) return;
    for (int i = 0; i < 2; ++i) {
        CColorComponentSlider* sliders[3] = {hue_slider[i], chroma_slider[i], luma_slider[i]};
        for (CColorComponentSlider* slider : sliders)
            if (control == slider) {
                if (auto colour = std::dynamic_pointer_cast<cparameter_color_v1>(param))
                    colour->set_value({1.0f, float(slider->red) / 255.0f, float(slider->green) / 255.0f,
                                       float(slider->blue) / 255.0f},
                                      false);
                return;
            }
        CKVTextEdit* fields[3] = {hue_field[i], chroma_field[i], luma_field[i]};
        for (int k = 0; k < 3; ++k) {
            if (control != fields[k]) continue;
            const double d = leading_number(fields[k]->getText());
            // A non-finite number has no slider position: the field changes nothing.
            if (!std::isfinite(d)) return;
            // Hue is typed in degrees and the others in percent: "90" gives pi/2 and a slider
            // value of 0.25, and a chroma of "40" gives 0.4.
            const double saved = k == 0 ? d * pi / 180.0 : d;
            const double scale = k == 0 ? 2 * pi : 100.0;
            // Storing the typed value as the saved component lets the siblings use it exactly on
            // their next change.
            sliders[k]->savedValue = saved;
            sliders[k]->setValue(float(saved / scale));
            sliders[k]->valueChanged();
            show_parameter(param, false);
            return;
        }
    }
    if (control == enabled_button || control == mask_button || control == auto_radius_button) {
        if (auto b = std::dynamic_pointer_cast<cparameter_boolean_v1>(param)) b->set_value(v > 0.5f, false);
        if (control == auto_radius_button) update_auto_radius_all();
        return;
    }
    if (control == fall_off_switch) {
        if (auto n = std::dynamic_pointer_cast<cparameter_integral_v1>(param))
            n->set_value(int(std::ceil(2 * v + 1)), false);
        return;
    }
    CSimpleSlider* sliders[7] = {radius_slider,   protect_slider,       boost_slider,           skin_hue_slider,
                                 contrast_slider, global_chroma_slider, global_luminance_slider};
    CKVTextEdit* fields[7] = {radius_field,   protect_field,       boost_field,           skin_hue_field,
                              contrast_field, global_chroma_field, global_luminance_field};
    for (int k = 0; k < 7; ++k) {
        if (control == sliders[k]) {
            // Sliders write their normalized value, either as a continuous or as an integral
            // parameter.
            if (auto cont = std::dynamic_pointer_cast<cparameter_continuous_v1>(param))
                cont->set_value_normalized(v, false);
            else if (auto integral = std::dynamic_pointer_cast<cparameter_integral_v1>(param))
                integral->set_value_normalized(v, false);
            return;
        }
        if (control == fields[k]) {
            param_value record = param->get_param_value();
            // Text the parameter cannot parse leaves the parameter unwritten.
            if (param->get_value_from_string(fields[k]->getText(), record)) param->set_param_value(record, false);
            show_parameter(param, false);
            return;
        }
    }
    for (CCheckBox* box : {contrast_x8_box, global_chroma_x8_box, global_luminance_x8_box})
        if (control == box) {
            param_value record = param->get_param_value();
            // A box sets only the boolean in the record and keeps the rest of the parameter's
            // record as it was.
            record.value.b = v > 0.5f ? 1 : 0;
            param->set_param_value(record, false);
            return;
        }
}

}  // namespace kv1
