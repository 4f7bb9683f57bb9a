/*
 * Lays out the editor's controls as constant tables, one row per control, holding rectangles,
 * images, tooltips and the names whose uids tag each control. Left edges are edge values, a + k *
 * x0, so the tool row can follow the cone's left edge (k = 1), sit at a fixed place (k = 0), or
 * count back from it (k = -1). Rows point at the huvola_ui members that keep the created views
 * through pointers to members, and a null member means no pointer is kept. Tooltips and labels are
 * bilingual "{en:…}{de:…}" strings, and translate_text picks one language from them.
 */
#include "editor/layout_tables.h"

namespace kv1::layout {

using VSTGUI::CRect;
using VSTGUI::CTextButton;
// Kick buttons spring back after a press, and on/off buttons hold their state.
constexpr auto kick = CTextButton::kKickStyle;
constexpr auto on_off = CTextButton::kOnOffStyle;

// With x0 = 100, Eyedropper Add starts at 0 + 100 = 100, Undo at 185, and Delete All at 459 - 100
// = 359. Parameter-tagged rows use point 0's parameter names. The hidden rows (Mask, Auto Radius,
// Enabled, Delete Point) are point buttons that show_point_controls toggles. The auto-radius-all
// row has no tag and no name.
const tool_row tool_rows[11] = {
    {{0, 1},
     23,
     tag_source::action,
     "Eyedropper Add",
     on_off,
     "button.png",
     "pipette_plus.png",
     &huvola_ui::eyedropper_add_button,
     false,
     "{en:Create a new point by picking a color.}{de:Erzeugt einen neuen Punkt durch Auswählen einer Farbe.}"},
    {{28, 1},
     33,
     tag_source::action,
     "2-Way Color Correction",
     kick,
     "button_medium.png",
     "farbkreise2.png",
     nullptr,
     false,
     "{en:Adds nodes for a 2 way color correction (other points are kept).}{de:Fügt Punkte für eine "
     "2-Wege-Farbkorrektur ein (andere Punkte bleiben bestehen).}"},
    {{66, 1},
     46,
     tag_source::action,
     "3-Way Color Correction",
     kick,
     "button_wide.png",
     "farbkreise3.png",
     nullptr,
     false,
     "{en:Adds nodes for a 3 way color correction (other points are kept).}{de:Fügt Punkte für eine "
     "3-Wege-Farbkorrektur ein (andere Punkte bleiben bestehen).}"},
    {{185, 0},
     23,
     tag_source::action,
     "Undo",
     kick,
     "button.png",
     "step_back.png",
     nullptr,
     false,
     "{en:Undo the last change to the cone.}{de:Letzte Änderung im Cone rückgängig machen.}"},
    {{213, 0},
     23,
     tag_source::action,
     "Redo",
     kick,
     "button.png",
     "step_forward.png",
     nullptr,
     false,
     "{en:Redo the last undone change to the cone.}{de:Letzte rückgängig gemachte Änderung im Cone "
     "wiederherstellen.}"},
    {{246, 0},
     23,
     tag_source::parameter,
     "Mask 0",
     on_off,
     "button.png",
     "maske.png",
     &huvola_ui::mask_button,
     true,
     "{en:Shows all colors affected by the selected point.}{de:Zeigt Farben an, die vom ausgewählten Punkt "
     "beeinflusst werden.}"},
    {{274, 0},
     23,
     tag_source::parameter,
     "Auto Radius 0",
     on_off,
     "button.png",
     "auto_radius.png",
     &huvola_ui::auto_radius_button,
     true,
     "{en:Sets this point to have an automatic radius that goes up to the nearest other point.}{de:Setzt den "
     "Radius des Punktes so, dass er den nächsten Punkt berührt.}"},
    {{302, 0},
     23,
     tag_source::parameter,
     "Enabled 0",
     on_off,
     "button.png",
     "auge.png",
     &huvola_ui::enabled_button,
     true,
     "{en:Disables the selected point.}{de:Deaktiviert den gewählten Punkt.}"},
    {{403, -1},
     23,
     tag_source::none,
     nullptr,
     on_off,
     "button.png",
     "auto_radius_all.png",
     &huvola_ui::auto_radius_all_button,
     false,
     "{en:Sets all points to have an automatic radius that goes up to the nearest other point.}{de:Setzt allen "
     "Radien so, dass sie am nächst gelegenen Punkt anstoßen.}"},
    {{431, -1},
     23,
     tag_source::action,
     "Delete Point",
     kick,
     "button.png",
     "loeschen.png",
     &huvola_ui::delete_point_button,
     true,
     "{en:Deletes the selected point.}{de:Löscht den gewählten Punkt.}"},
    {{459, -1},
     23,
     tag_source::action,
     "Delete All",
     kick,
     "button.png",
     "undo.png",
     &huvola_ui::delete_all_button,
     false,
     "{en:Deletes all points.}{de:Alle Punkte löschen.}"},
};

// Slider tops are 20 apart. field_rect makes each field 20 high starting 2 above its slider, so
// for top 417 the field spans 415..435 and the next one starts at 435. The fields of adjacent rows
// therefore abut. Tooltips are indexed by side: 0 is the source and 1 the target.
const colour_slider_row colour_slider_rows[3] = {
    {417,
     {"{en:Sets the hue of the selected points source color.}{de:Regelt den Farbton der Quellfarbe des gewählten "
      "Punktes.}",
      "{en:Sets the hue of the selected points target color}{de:Regelt den Farbton der Ziellfarbe des gewählten "
      "Punktes.}"}},
    {437,
     {"{en:Sets the chroma of the selected points source color.}{de:Regelt die Sättigung der Quellfarbe des "
      "gewählten Punktes.}",
      "{en:Sets the chroma of the selected points target color}{de:Regelt die Sättigung der Ziellfarbe des "
      "gewählten Punktes.}"}},
    {457,
     {"{en:Sets the luminance of the selected points source color.}{de:Regelt die Helligkeit der Quellfarbe des "
      "gewählten Punktes.}",
      "{en:Sets the luminance of the selected points target color.}{de:Regelt die Helligkeit der Ziellfarbe des "
      "gewählten Punktes.}"}},
};

// Indexed by side like the slider tooltips.
const char* const pipette_tooltips[2] = {
    "{en:Select a new source color by picking a color.}{de:Neue Quellfarbe mit der Pipette wählen.}",
    "{en:Select a new target color by picking a color.}{de:Neue Zielfarbe mit der Pipette wählen.}",
};
const char* const side_titles[2] = {"{en:Source}{de:Quelle}", "{en:Target}{de:Ziel}"};
// In the same order as colour_slider_rows: hue, chroma, luminance.
const char* const hcl_letters[3] = {"H", "C", "L"};
// Source starts at x0 and target at 240 + x0, so with x0 = 100 the columns start at 100 and 340.
const edge colour_column_left[2] = {{0, 1}, {240, 1}};

// The fall-off switch and radius slider tooltips apply to whichever point is selected.
const char* const fall_off_tooltip =
    "{en:Selects the falloff steepness of the selected source area.}{de:Legt fest, wie steil der selektierte "
    "Quell-Bereich zum Rand des eingestellten Radius hin abfällt.}";
const char* const radius_tooltip =
    "{en:Sets the influence radius of the selected point.}{de:Regelt den Beeinflussungsradius des gewählten "
    "Punktes.}";

// Each label is 12 high and sits 20 above its slider row (tops 20/40 and 70/90). Label and slider
// share the left edges 20 and 241.
const label_row skin_labels[3] = {
    {"{en:Protect Skin Tones}{de:Hauttöne Schützen}", CRect(20, 20, 140, 32), true},
    {"{en:Boost Skin Tones}{de:Hauttöne Verstärken}", CRect(241, 20, 361, 32), true},
    {"{en:Skin Tone Hue}{de:Farbton Haut}", CRect(241, 70, 361, 82), true},
};

// Created in this order: the two upper sliders, their fields, then the hue
// label (drawn by build_skin_panel between the rows), its slider and field.
const skin_row skin_rows[3] = {
    {"Protect Skin Tones", CRect(20, 40, 196, 56), &huvola_ui::protect_slider, &huvola_ui::protect_field, false, 0.f},
    {"Boost Skin Tones", CRect(241, 40, 417, 56), &huvola_ui::boost_slider, &huvola_ui::boost_field, true, 0.5f},
    {"Skin Tone Hue", CRect(241, 90, 417, 106), &huvola_ui::skin_hue_slider, &huvola_ui::skin_hue_field, true, 0.5f},
};

// Tops 20, 50 and 80 match the slider tops in global_rows. These labels are not left-aligned.
const label_row global_labels[3] = {
    {"{en:Contrast:}{de:Kontrast:}", CRect(20, 20, 95, 32), false},
    {"{en:Chroma:}{de:Sättigung:}", CRect(20, 50, 95, 62), false},
    {"{en:Luminance:}{de:Helligkeit:}", CRect(20, 80, 95, 92), false},
};

// Each global slider is paired with its x8 boolean parameter and check box. The top is shared with
// the matching label.
const global_row global_rows[3] = {
    {"Global Contrast", "Global Contrast x8", 20, &huvola_ui::contrast_slider, &huvola_ui::contrast_field,
     &huvola_ui::contrast_x8_box},
    {"Global Chroma", "Global Chroma x8", 50, &huvola_ui::global_chroma_slider, &huvola_ui::global_chroma_field,
     &huvola_ui::global_chroma_x8_box},
    {"Global Luminance", "Global Luminance x8", 80, &huvola_ui::global_luminance_slider,
     &huvola_ui::global_luminance_field, &huvola_ui::global_luminance_x8_box},
};

// The first seven names are point 0's parameters, which tag the point controls. The other nine are
// the fixed skin and global parameters. Global Bypass is not among them.
const char* const tagged_parameters[16] = {
    "Enabled 0",        "Mask 0",
    "Auto Radius 0",    "Source Color 0",
    "Target Color 0",   "Radius 0",
    "Fall Off 0",       "Protect Skin Tones",
    "Boost Skin Tones", "Skin Tone Hue",
    "Global Contrast",  "Global Chroma",
    "Global Luminance", "Global Contrast x8",
    "Global Chroma x8", "Global Luminance x8",
};

}  // namespace kv1::layout
