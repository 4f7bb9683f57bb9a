/*
 * Draws the dialogs with cairo: it sets up fonts, measures, wraps and shortens text, and draws the
 * window ground, buttons and text fields. The two FreeSans faces are loaded once through FreeType
 * and shared by every context. When they are unavailable, use_font falls back to cairo's own
 * sans-serif. text_width, draw_text, wrap and shorten_at_start all use whatever font the context
 * currently has, so use_font must come first. Measuring and drawing use the same unhinted options,
 * so text measured on the 1 x 1 context breaks and centres exactly as it is drawn.
 */
#include "macos_dialog_drawing.h"

#include "utf8_text.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::macos::detail::drawing {

namespace {

// The faces are made once and kept for the life of the process, as cairo
// keeps its glyphs per face. Without the font files cairo's own face stands in.
cairo_font_face_t* font_face(face f) {
    static std::once_flag once;
    static cairo_font_face_t* faces[2] = {};
    std::call_once(once, [] {
        FT_Library library = nullptr;
        // If FreeType cannot start, both slots stay null and every use_font call takes the
        // fallback.
        if (FT_Init_FreeType(&library) != 0) return;
        const char* const files[2] = {"/usr/share/fonts/truetype/freefont/FreeSans.ttf",
                                      "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"};
        for (int i = 0; i < 2; ++i) {
            FT_Face ft = nullptr;
            // Each file that fails to load leaves only its own slot null. The library and faces
            // are never released, since the cairo faces are kept for the life of the process.
            if (FT_New_Face(library, files[i], 0, &ft) == 0) faces[i] = cairo_ft_font_face_create_for_ft_face(ft, 0);
        }
    });
    return faces[f == face::bold ? 1 : 0];
}

}  // namespace

cairo_t* measuring_context() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    // The context keeps its own reference to the surface, so releasing it here leaves the caller a
    // single object to destroy.
    cairo_surface_destroy(s);
    return cr;
}

void use_font(cairo_t* cr, face f, double size) {
    if (cairo_font_face_t* ff = font_face(f))
        cairo_set_font_face(cr, ff);
    else
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                               f == face::bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    // Unhinted, as the GUI kit draws: the same shapes on every machine.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double text_width(cairo_t* cr, const std::string& utf8) {
    // An empty string returns 0 without asking cairo.
    if (utf8.empty()) return 0;
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    // Uses the advance rather than the ink extents, so trailing spaces count towards the width.
    return e.x_advance;
}

void set_colour(cairo_t* cr, colour c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void draw_text(cairo_t* cr, const std::string& utf8, double x, double baseline, colour c) {
    if (utf8.empty()) return;
    set_colour(cr, c);
    // Rounds the position to whole pixels. cairo_new_path afterwards clears the current point, so
    // the next path does not start where the text ended.
    cairo_move_to(cr, std::round(x), std::round(baseline));
    cairo_show_text(cr, utf8.c_str());
    cairo_new_path(cr);
}

std::vector<std::string> wrap(cairo_t* cr, const std::string& utf8, double width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Each '\n' ends a paragraph. Because the test is <=, the empty string gives one empty line
    // and "a\n" gives "a" followed by "".
    while (start <= utf8.size()) {
        const size_t end = std::min(utf8.find('\n', start), utf8.size());
        const std::string paragraph = utf8.substr(start, end - start);
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            // Every single space separates words, so two spaces in a row give an empty word, which
            // adds a space to the line.
            const size_t space = std::min(paragraph.find(' ', i), paragraph.size());
            const std::string word = paragraph.substr(i, space - i);
            const std::string joined = line.empty() ? word : line + " " + word;
            if (text_width(cr, joined) <= width) {
                line = joined;
            } else if (!line.empty() && text_width(cr, word) <= width) {
                lines.push_back(line);
                line = word;
            } else {
                // Too long for a line of its own: broken between characters.
                std::string fitting = line.empty() ? "" : line + " ";
                for (size_t k = 0; k < word.size();) {
                    const size_t next = platform::text::next_boundary(word, k);
                    const std::string more = fitting + word.substr(k, next - k);
                    // The first piece of a line is always kept, even when it is wider than width,
                    // so every line holds at least one character and the loop always advances.
                    if (!fitting.empty() && text_width(cr, more) > width) {
                        lines.push_back(fitting);
                        fitting = word.substr(k, next - k);
                    } else {
                        fitting = more;
                    }
                    k = next;
                }
                line = fitting;
            }
            // Steps past the space that ended the word.
            i = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string shorten_at_start(cairo_t* cr, const std::string& utf8, double width) {
    if (text_width(cr, utf8) <= width) return utf8;
    const std::string ellipsis = "\xE2\x80\xA6";
    // Drops leading characters one boundary at a time, starting with at least one, until the
    // ellipsis plus the rest fits. If nothing fits, only the ellipsis is returned.
    for (size_t i = platform::text::next_boundary(utf8, 0); i < utf8.size();
         i = platform::text::next_boundary(utf8, i)) {
        const std::string shorter = ellipsis + utf8.substr(i);
        if (text_width(cr, shorter) <= width) return shorter;
    }
    return ellipsis;
}

void round_rect(cairo_t* cr, const rect& r, double radius) {
    const double x = r.x, y = r.y, w = r.width, h = r.height;
    // The radius is clamped to half the shorter side so opposite arcs never overlap. The corners
    // are traced clockwise, starting at the top right.
    const double k = std::min(radius, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - k, y + k, k, -M_PI / 2, 0);
    cairo_arc(cr, x + w - k, y + h - k, k, 0, M_PI / 2);
    cairo_arc(cr, x + k, y + h - k, k, M_PI / 2, M_PI);
    cairo_arc(cr, x + k, y + k, k, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void window_ground(cairo_t* cr, int width, int height) {
    set_colour(cr, theme::window);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    // A light outer line sets the window off from a dark one below it (the
    // editor, or the save panel under its question), a dark inner one and a
    // light top line give it its edge.
    set_colour(cr, theme::outline);
    // Half-pixel offsets centre each 1-pixel stroke on a pixel row, so the lines stay one pixel
    // wide and sharp.
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    set_colour(cr, theme::edge);
    cairo_rectangle(cr, 1.5, 1.5, width - 3, height - 3);
    cairo_stroke(cr);
    set_colour(cr, theme::highlight);
    cairo_move_to(cr, 2, 2.5);
    cairo_line_to(cr, width - 2, 2.5);
    cairo_stroke(cr);
}

void button(cairo_t* cr, const rect& r, const std::string& label, bool is_default, bool pressed, bool enabled) {
    colour top = is_default ? rgb(74, 114, 162) : grey(84);
    colour bottom = is_default ? rgb(52, 86, 128) : grey(62);
    // Swapping the gradient ends puts the darker colour on top. Disabled buttons draw at 0.45
    // opacity.
    if (pressed) std::swap(top, bottom);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, r.y, 0, r.y + r.height);
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, enabled ? 1 : 0.45);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, enabled ? 1 : 0.45);
    // Inset by half a pixel so the 1-pixel outline lies inside r.
    round_rect(cr, rect{r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1}, 4);
    cairo_set_source(cr, gradient);
    // The path is preserved so that the same rounded shape is then stroked with the edge colour.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
    set_colour(cr, theme::edge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    use_font(cr, face::regular, 13);
    colour ink = is_default ? grey(245) : grey(225);
    if (!enabled) ink = theme::muted_text;
    // The label is centred horizontally, with its baseline 4.5 below the button's middle.
    draw_text(cr, label, r.x + (r.width - text_width(cr, label)) / 2, r.y + r.height / 2 + 4.5, ink);
}

void field_box(cairo_t* cr, const rect& r, bool focused) {
    set_colour(cr, theme::field);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
    // The 2-pixel focus line is inset by 1, so it stays within the box just as the 1-pixel line
    // does.
    cairo_set_line_width(cr, focused ? 2 : 1);
    set_colour(cr, focused ? theme::focus : theme::field_edge);
    const double inset = focused ? 1 : 0.5;
    cairo_rectangle(cr, r.x + inset, r.y + inset, r.width - 2 * inset, r.height - 2 * inset);
    cairo_stroke(cr);
}

}  // namespace platform::macos::detail::drawing
