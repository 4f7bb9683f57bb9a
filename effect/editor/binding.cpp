// Parameter values to controls: the selected point's colour on its sliders,
// fields and swatch, every point's flags and colours on the cone, and the
// fixed controls by tag. Nothing here writes a parameter.
#include "color_conversions.h"
#include "editor/huvola_ui.h"
#include "kv_source/kv1_parameter.h"

#include <cmath>

namespace kv1 {

using namespace VSTGUI;

namespace {

// Hue is kept in radians, and the hue slider's value is hue divided by this constant, so a full
// turn maps to 1 (for example 3.14159 gives 0.5).
constexpr double two_pi = 6.283185307179586;

// Writes and marks the view dirty only when the stored value changes, so repeated echoes of an
// unchanged parameter cause no redraw. T needs operator== and assignment.
template <class T>
void take_if_different(CView* v, T& stored, const T& value) {
    if (stored == value) return;
    stored = value;
    v->setDirty(true);
}

// The float comparison is exact; only a real change calls setValue and schedules a redraw.
void set_control(CControl* control, float value) {
    if (control->getValue() == value) return;
    control->setValue(value);
    control->setDirty(true);
}

// Same rule for text: the field is rewritten and redrawn only when its text differs.
void set_field_text(CTextEdit* field, const std::string& text) {
    if (field->getText() == text) return;
    field->setText(text);
    field->setDirty(true);
}

// Point p counts as in use when either side's colour parameter differs from its default in any of
// the four channels. A missing component gives false, and a missing parameter counts as not
// differing.
bool colour_in_use(const std::shared_ptr<icomponent_v1>& c, int p) {
    if (!c) return false;
    auto differs = [&](const char* side) {
        auto param = c->get_parameter(uid(std::string(side) + " Color " + std::to_string(p)));
        if (!param) return false;
        const param_value v = param->get_param_value();
        const param_argb& a = v.value.argb;
        const param_argb& d = v.default_value.argb;
        return a.alpha != d.alpha || a.red != d.red || a.green != d.green || a.blue != d.blue;
    };
    return differs("Source") || differs("Target");
}

}  // namespace

// The cone's stored colour is written only for a selected point in 0..5, so with no selection (-1)
// only the swatch, sliders and fields change.
void huvola_ui::show_colour(int s, double r, double g, double b, bool from_host, CView* focus) {
    if (cone && cone->selectedPoint >= 0 && cone->selectedPoint < 6) {
        const int p = cone->selectedPoint;
        double* red = s == 0 ? cone->sourceRed : cone->targetRed;
        double* green = s == 0 ? cone->sourceGreen : cone->targetGreen;
        double* blue = s == 0 ? cone->sourceBlue : cone->targetBlue;
        take_if_different(cone, red[p], r);
        take_if_different(cone, green[p], g);
        take_if_different(cone, blue[p], b);
    }
    // Channels arrive on 0..255 as doubles and are truncated, so 127.9 becomes 127.
    const CColor swatch(uint8_t(int(r)), uint8_t(int(g)), uint8_t(int(b)), 255);
    take_if_different(color_panel[s], color_panel[s]->panelColor, swatch);

    CColorComponentSlider* sliders[3] = {hue_slider[s], chroma_slider[s], luma_slider[s]};
    CKVTextEdit* fields[3] = {hue_field[s], chroma_field[s], luma_field[s]};
    for (int k = 0; k < 3; ++k) {
        CColorComponentSlider* slider = sliders[k];
        // A focused field is skipped entirely, slider and text both, so the number being typed is
        // not overwritten.
        if (fields[k] == focus) continue;
        // A slider being dragged keeps its own value. A slider whose stored colour already equals
        // the incoming one is not recomputed.
        if (!slider->isEditing() && (slider->red != r || slider->green != g || slider->blue != b)) {
            // While a sibling on the same side is dragged, the saved values are left alone, so
            // that drag's reference values survive.
            const bool sibling_busy = sliders[(k + 1) % 3]->isEditing() || sliders[(k + 2) % 3]->isEditing();
            // The old hue is kept so it can be restored when the new colour has no meaningful hue.
            const double h0 = slider->hue;
            slider->red = r;
            slider->green = g;
            slider->blue = b;
            rgb_to_hcl_double(slider->hue, slider->chroma, slider->luma, r, g, b);
            if (!sibling_busy) {
                const double fresh[3] = {slider->hue, slider->chroma, slider->luma};
                for (int j = 0; j < 3; ++j)
                    if (sliders[j]->savedValue < 0 || from_host) sliders[j]->savedValue = fresh[j];
            }
            float value;
            if (k == 0) {
                // At zero chroma, black (luma 0), white (luma 100), or a hue at or past the
                // slider's maximum, the previous hue is kept. For example, grey 128,128,128 has
                // chroma 0, so the slider does not jump to hue 0.
                if (slider->chroma == 0 || slider->luma == 0 || slider->luma == 100 ||
                    slider->hue >= double(float(two_pi) * slider->getMax()))
                    slider->hue = h0;
                value = float(slider->hue / two_pi);
            } else {
                // Chroma and luma are on 0..100, so chroma 50 gives 0.5.
                value = float((k == 1 ? slider->chroma : slider->luma) / 100);
            }
            slider->setValue(value);
            slider->setDirty(true);
        }
        // This runs even while the slider is dragged, so the field follows it. Hue is shown in
        // whole degrees (value 0.5 gives "180"), the others as whole percent, truncated.
        const double scale = k == 0 ? 360.0 : 100.0;
        set_field_text(fields[k], std::to_string(int(slider->getValue() * scale)));
    }
}

void huvola_ui::set_control_from_parameter(std::shared_ptr<iparameter_v1> parameter, bool from_host) {
    // The base class handles the parameter first; the editor's own controls are updated
    // afterwards.
    cview_v1::set_control_from_parameter(parameter, from_host);
    show_parameter(parameter, from_host);
}

void huvola_ui::show_parameter(const std::shared_ptr<iparameter_v1>& parameter, bool from_host) {
    // Does nothing while the editor has no frame or cone.
    if (!frame || !cone || !parameter) return;
    // The component may be gone; colour_in_use then reports the point as unused.
    std::shared_ptr<icomponent_v1> c = component.lock();

    const param_value value = parameter->get_param_value();
    const int32 id = tag_of(parameter->get_uid());
    // The argb channels are scaled to 0..255, so 0.5 gives 127.5.
    const double r = value.value.argb.red * 255.0;
    const double g = value.value.argb.green * 255.0;
    const double b = value.value.argb.blue * 255.0;
    // Flag parameters are read from bit 0 of the integer value.
    const bool bv = (value.value.i & 1) != 0;
    const float fv = bv ? 1.f : 0.f;
    CView* focus = frame->getFocusView();

    // There is no return here, so the per-point loop below still finds the matching colour
    // parameter and updates the cone.
    for (int s = 0; s < 2; ++s)
        if (id == hue_slider[s]->getTag()) show_colour(s, r, g, b, from_host, focus);

    // Per-point parameters are matched by uid for points 0..5; the first match handles the
    // parameter and returns.
    for (int p = 0; p < 6; ++p) {
        const std::string n = std::to_string(p);
        if (id == tag_of(uid("Enabled " + n))) {
            // The button changes only when its tag names this point's parameter. The cone's flag
            // for point p is updated either way.
            if (enabled_button->getTag() == id) enabled_button->setValue(fv);
            take_if_different(cone, cone->enabled[p], bv);
            return;
        }
        if (id == tag_of(uid("Mask " + n))) {
            if (mask_button->getTag() == id) mask_button->setValue(fv);
            take_if_different(cone, cone->masked[p], bv);
            return;
        }
        if (id == tag_of(uid("Auto Radius " + n))) {
            if (auto_radius_button->getTag() == id) {
                auto_radius_button->setValue(fv);
                // With auto radius on, the blocker covers the radius controls and the field stops
                // taking focus.
                radius_blocker->setVisible(bv);
                radius_field->setWantsFocus(!bv);
                radius_blocker->setDirty(true);
                radius_field->setDirty(true);
            }
            take_if_different(cone, cone->autoRadius[p], bv);
            // Called after any point's auto-radius change, whether or not that point is selected.
            update_auto_radius_all();
            return;
        }
        for (int s = 0; s < 2; ++s) {
            if (id != tag_of(uid(std::string(s == 0 ? "Source" : "Target") + " Color " + n))) continue;
            // A host change to a point's colour selects that point. The selection is wrapped in
            // beginEdit/endEdit so the cone's listener handles it as an edit.
            if (from_host && cone->selectedPoint != p) {
                cone->beginEdit();
                cone->selectedPoint = p;
                cone->valueChanged();
                cone->endEdit();
                cone->setDirty(true);
                // Checked again in case the selection's handling left the view without a frame or
                // cone.
                if (!frame || !cone) return;
            }
            // In-use is recomputed from both sides' parameters, because either side alone can make
            // the point used.
            take_if_different(cone, cone->inUse[p], colour_in_use(c, p));
            take_if_different(cone, (s == 0 ? cone->sourceRed : cone->targetRed)[p], r);
            take_if_different(cone, (s == 0 ? cone->sourceGreen : cone->targetGreen)[p], g);
            take_if_different(cone, (s == 0 ? cone->sourceBlue : cone->targetBlue)[p], b);
            return;
        }
    }

    // Only the three concrete parameter kinds have a normalized value; any other kind yields 0.
    auto normalized = [&]() -> float {
        if (auto cont = std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter))
            return cont->get_value_normalized();
        if (auto integral = std::dynamic_pointer_cast<cparameter_integral_v1>(parameter))
            return integral->get_value_normalized();
        if (auto boolean = std::dynamic_pointer_cast<cparameter_boolean_v1>(parameter))
            return boolean->get_value_normalized();
        return 0.f;
    };

    if (fall_off_switch->getTag() == id) {
        // Left alone while the user is switching it.
        if (!fall_off_switch->isEditing()) set_control(fall_off_switch, normalized());
        return;
    }
    // Each slider is paired with its field; a parameter is matched by the slider's tag.
    const struct {
        CSimpleSlider* slider;
        CKVTextEdit* field;
    } pairs[7] = {{radius_slider, radius_field},
                  {protect_slider, protect_field},
                  {boost_slider, boost_field},
                  {skin_hue_slider, skin_hue_field},
                  {contrast_slider, contrast_field},
                  {global_chroma_slider, global_chroma_field},
                  {global_luminance_slider, global_luminance_field}};
    for (const auto& pair : pairs) {
        if (pair.slider->getTag() != id) continue;
        // A focused field leaves the whole pair, slider included, untouched.
        if (pair.field == focus) return;
        const float n = normalized();
        if (!pair.slider->isEditing()) set_control(pair.slider, n);
        std::string text;
        // The field changes only when the parameter can format its value.
        if (parameter->get_string_from_value(value, text, 3)) set_field_text(pair.field, text);
        // The cone also draws the selected point's radius, from the same normalized value.
        if (pair.slider == radius_slider) take_if_different(cone, cone->selectedRadius, double(n));
        return;
    }
    // The x8 boxes show the flag from bit 0.
    for (CCheckBox* box : {contrast_x8_box, global_chroma_x8_box, global_luminance_x8_box})
        if (box->getTag() == id) {
            set_control(box, bv ? 1.f : 0.f);
            return;
        }
}

}  // namespace kv1
