#pragma once
// Drawing of the drawn dialogs (alert, save panel): the editor's calm dark
// look (its greys, its field colours, FreeSans read by path as the GUI kit
// reads it), text that is measured, wrapped and shortened, buttons, fields.
// Not installed for callers.

#include "macos_window.h"

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::macos::detail::drawing {

struct colour {
    double r = 0, g = 0, b = 0, a = 1;
};
constexpr colour grey(int v) {
    return {v / 255.0, v / 255.0, v / 255.0, 1};
}
constexpr colour rgb(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0, 1};
}

// The editor's palette.
namespace theme {
constexpr colour window = grey(47);
constexpr colour edge = grey(20);
constexpr colour outline = grey(92);
constexpr colour highlight = grey(66);  // the top line of a panel
constexpr colour title_text = grey(232);
constexpr colour text = rgb(198, 213, 210);
constexpr colour muted_text = grey(140);
constexpr colour field = grey(38);
constexpr colour field_edge = grey(99);
constexpr colour focus = rgb(96, 140, 190);
constexpr colour selection = rgb(58, 94, 138);
constexpr colour list = grey(36);
constexpr colour list_stripe = grey(41);
}  // namespace theme

enum class face { regular, bold };

// A context on a 1 x 1 image for measuring; owned by the caller.
cairo_t* measuring_context();
void use_font(cairo_t* cr, face f, double size);
double text_width(cairo_t* cr, const std::string& utf8);
// Draws text with its baseline at y.
void draw_text(cairo_t* cr, const std::string& utf8, double x, double baseline, colour c);
// Lines no wider than width, broken at spaces and at line breaks; a word
// wider than the width is broken between characters.
std::vector<std::string> wrap(cairo_t* cr, const std::string& utf8, double width);
// The text, shortened at its start with an ellipsis so that it fits.
std::string shorten_at_start(cairo_t* cr, const std::string& utf8, double width);

void set_colour(cairo_t* cr, colour c);
void round_rect(cairo_t* cr, const rect& r, double radius);
// The window's ground: the panel grey with a dark edge and a light top line.
void window_ground(cairo_t* cr, int width, int height);
// A push button; the default one is blue. Pressed buttons are darker,
// disabled ones greyed.
void button(cairo_t* cr, const rect& r, const std::string& label, bool is_default, bool pressed, bool enabled);
// A text field's box, with a blue edge while it has the keyboard.
void field_box(cairo_t* cr, const rect& r, bool focused);

inline bool contains(const rect& r, double x, double y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace platform::macos::detail::drawing
