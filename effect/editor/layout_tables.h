#pragma once
// The editor's controls as data: one row per control, in creation (and so
// drawing) order. Rectangles are in the coordinates of the panel that holds
// the control; x0 is the cone's left edge and hs one fall-off image's height.

#include "editor/huvola_ui.h"

namespace kv1::layout {

// A left edge a + k * x0.
struct edge {
    double a;
    double k;
    double at(double x0) const { return a + k * x0; }
};

enum class tag_source { none, action, parameter };

struct tool_row {
    edge left;
    double width;
    tag_source source;
    const char* tag_name;  // an action's or a parameter's name
    VSTGUI::CTextButton::Style style;
    const char* background;
    const char* icon;
    CKVButton* huvola_ui::*member;  // null: the view keeps no pointer
    bool hidden;
    const char* tooltip;  // null: none
};

// The tool row under the cone (every button 22 high).
extern const tool_row tool_rows[11];

// Per side of the colour groups: the three sliders, top to bottom.
struct colour_slider_row {
    double top;
    const char* tooltip[2];  // source, target
};
extern const colour_slider_row colour_slider_rows[3];
extern const char* const pipette_tooltips[2];
extern const char* const side_titles[2];
extern const char* const hcl_letters[3];
// Left edge of the source (0) and target (1) column, from x0.
extern const edge colour_column_left[2];

extern const char* const fall_off_tooltip;
extern const char* const radius_tooltip;

struct label_row {
    const char* text;  // bilingual, or plain
    VSTGUI::CRect rect;
    bool left_aligned;
};

struct skin_row {
    const char* parameter;
    VSTGUI::CRect slider;
    CSkintoneSlider* huvola_ui::*slider_member;
    CKVTextEdit* huvola_ui::*field_member;
    bool centre_mark;
    float default_value;
};
extern const label_row skin_labels[3];
extern const skin_row skin_rows[3];

struct global_row {
    const char* parameter;
    const char* x8_parameter;
    double top;
    CCCLSlider* huvola_ui::*slider_member;
    CKVTextEdit* huvola_ui::*field_member;
    VSTGUI::CCheckBox* huvola_ui::*box_member;
};
extern const label_row global_labels[3];
extern const global_row global_rows[3];

// The value field beside a slider that ends at right edge r with top t.
inline VSTGUI::CRect field_rect(double r, double t) {
    return VSTGUI::CRect(r, t - 2, r + 36, t + 18);
}

// The names of the parameters whose uids tag the fixed and point controls.
extern const char* const tagged_parameters[16];

}  // namespace kv1::layout
