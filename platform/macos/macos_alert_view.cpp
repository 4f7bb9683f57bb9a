// The drawn alert, the desktop's language and the one-line text field that
// the save panel edits its name in.
#include "macos_dialog_drawing.h"
#include "macos_dialog_views.h"
#include "macos_system.h"
#include "utf8_text.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::macos::detail {

using namespace drawing;

// Both tests search the whole code as substrings, so an "en" anywhere wins: "de_DE" gives true,
// "en_DE" gives false.
bool german_desktop() {
    const std::string code = language_code();
    return code.find("en") == std::string::npos && code.find("de") != std::string::npos;
}

namespace {

// The alert has a fixed width of 440, so its text wraps within 440 - 2 * 20 = 400.
constexpr int alert_width = 440, margin = 20, button_height = 28;
constexpr double message_size = 14, message_line = 19, text_size = 12.5, text_line_height = 17;

}  // namespace

// Lays everything out once, measuring with the same fonts and sizes that draw() and button() use.
// Example: one message line and no informative text give y = 20 + 19 + 20 = 59 for the buttons'
// top and a height of 59 + 28 + 16 = 103.
alert_view::alert_view(std::string message, std::string informative, std::vector<alert_button> buttons) {
    cairo_t* cr = measuring_context();
    const double available = alert_width - 2 * margin;
    use_font(cr, face::bold, message_size);
    message_lines_ = wrap(cr, message, available);
    use_font(cr, face::regular, text_size);
    // The guard is needed because wrap() of an empty string gives one empty line, which would add
    // the 8-pixel gap and a blank line.
    if (!informative.empty()) text_lines_ = wrap(cr, informative, available);
    double y = margin + message_line * double(message_lines_.size());
    if (!text_lines_.empty()) y += 8 + text_line_height * double(text_lines_.size());
    y += 20;
    use_font(cr, face::regular, 13);
    double right = alert_width - margin;
    buttons_.resize(buttons.size());
    // The buttons are placed right to left from the right margin, 10 apart, so the last one sits
    // at the right edge. Each is its label width rounded up plus 28, but at least 84: a label 40.3
    // wide gives 41 + 28 = 69, which widens to 84.
    for (size_t i = buttons.size(); i-- > 0;) {
        const double w = std::max(84.0, std::ceil(text_width(cr, buttons[i].label)) + 28);
        buttons_[i] = {buttons[i], rect{right - w, y, w, double(button_height)}};
        right -= w + 10;
    }
    cairo_destroy(cr);
    width_ = alert_width;
    // int(y) drops any fraction of y.
    height_ = int(y) + button_height + 16;
}

void alert_view::draw(cairo_t* cr) const {
    window_ground(cr, width_, height_);
    // The first baseline lies one font size below the top margin, at 34.
    double baseline = margin + message_size;
    use_font(cr, face::bold, message_size);
    for (const std::string& line : message_lines_) {
        draw_text(cr, line, margin, baseline, theme::title_text);
        baseline += message_line;
    }
    // The loop has already advanced one message line past the last one, so that step is taken back
    // before the 8-pixel gap and the first text line. With one message line the baseline goes from
    // 53 to 53 + 8 - 19 + 17 = 59.
    baseline += 8 - message_line + text_line_height;
    use_font(cr, face::regular, text_size);
    for (const std::string& line : text_lines_) {
        draw_text(cr, line, margin, baseline, theme::text);
        baseline += text_line_height;
    }
    // Only the button whose index is pressed_ is drawn pressed.
    for (size_t i = 0; i < buttons_.size(); ++i)
        button(cr, buttons_[i].where, buttons_[i].button.label, buttons_[i].button.is_default, pressed_ == int(i),
               true);
}

// The default and cancel indices are looked up on every event and are -1 when no button has that
// role.
void alert_view::handle(const event& e) {
    if (finished()) return;
    auto find = [&](auto pick) {
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (pick(buttons_[i].button)) return int(i);
        return -1;
    };
    const int default_index = find([](const alert_button& b) { return b.is_default; });
    int cancel_index = find([](const alert_button& b) { return b.is_cancel; });
    // The only button also closes: there is nothing else to answer.
    if (cancel_index < 0 && buttons_.size() == 1) cancel_index = 0;
    switch (e.kind) {
        case event_kind::key_down:
            // Enter picks the default button and Escape the cancel one. Either can be -1, which
            // leaves chosen_ at -1.
            if (e.key == virtual_key::enter || e.key == virtual_key::keypad_enter)
                chosen_ = default_index;
            else if (e.key == virtual_key::escape)
                chosen_ = cancel_index;
            break;
        case event_kind::close_request:
            // Closing the window counts as cancel, or as the default button when there is no
            // cancel button.
            chosen_ = cancel_index >= 0 ? cancel_index : default_index;
            break;
        case event_kind::mouse_down:
            // A left press only marks the button under the pointer; nothing is chosen yet.
            if (e.buttons & button_left)
                for (size_t i = 0; i < buttons_.size(); ++i)
                    if (contains(buttons_[i].where, e.x, e.y)) pressed_ = int(i);
            break;
        case event_kind::mouse_up:
            // A button is chosen only when the release lands on the same button that was pressed,
            // so dragging off it abandons the click. pressed_ is cleared in every case.
            if (pressed_ >= 0 && contains(buttons_[size_t(pressed_)].where, e.x, e.y)) chosen_ = pressed_;
            pressed_ = -1;
            break;
        default:
            break;
    }
}

// The alternate button is added first, so it sits left of OK. It is the cancel button and OK is
// the default. With no alternate, OK alone also answers Escape through the single-button rule in
// handle().
alert_view make_alert(const alert_request& request) {
    std::vector<alert_button> buttons;
    if (!request.alternate.empty()) buttons.push_back({request.alternate, false, true});
    buttons.push_back({"OK", true, false});
    return alert_view(request.title, request.text, std::move(buttons));
}

// The name is what follows the last slash, and the folder is only the last component before it.
// "/home/u/Music/a.wav" gives "a.wav" in "Music", while "/a.wav" and "a.wav" both give the folder
// "/".
alert_view make_replace_question(const std::string& path, bool german) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const size_t folder_slash = folder.rfind('/');
    if (folder_slash != std::string::npos && folder.size() > 1) folder = folder.substr(folder_slash + 1);
    if (folder.empty()) folder = "/";
    // In both languages the cancel button is both default and cancel, so Enter and Escape both
    // decline the replacement.
    if (german)
        return alert_view("\xE2\x80\x9E" + name + "\xE2\x80\x9C ist bereits vorhanden. Soll die Datei ersetzt werden?",
                          "Im Ordner \xE2\x80\x9E" + folder +
                              "\xE2\x80\x9C gibt es bereits eine Datei mit diesem Namen. Beim Ersetzen wird ihr "
                              "Inhalt \xC3\xBC"
                              "berschrieben.",
                          {{"Ersetzen", false, false}, {"Abbrechen", true, true}});
    return alert_view("\xE2\x80\x9C" + name + "\xE2\x80\x9D already exists. Do you want to replace it?",
                      "A file with the same name already exists in \xE2\x80\x9C" + folder +
                          "\xE2\x80\x9D. Replacing it will overwrite its current contents.",
                      {{"Replace", false, false}, {"Cancel", true, true}});
}

namespace {
// Draws the view onto a new ARGB32 image the size of the view. The caller must destroy the
// returned surface. The flush makes the drawing visible before the pixels are read.
cairo_surface_t* drawn(const dialog_view& view) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, view.width(), view.height());
    cairo_t* cr = cairo_create(surface);
    view.draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}
}  // namespace

std::vector<uint32_t> render(const dialog_view& view) {
    cairo_surface_t* surface = drawn(view);
    // One 32-bit word per pixel, row after row, with no padding.
    std::vector<uint32_t> pixels(size_t(view.width()) * size_t(view.height()));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The copy goes row by row because cairo's stride can be wider than width * 4 bytes.
    for (int y = 0; y < view.height(); ++y)
        std::memcpy(&pixels[size_t(y) * size_t(view.width())], data + size_t(y) * size_t(stride),
                    size_t(view.width()) * 4);
    cairo_surface_destroy(surface);
    return pixels;
}

bool write_png(const dialog_view& view, const std::string& path) {
    cairo_surface_t* surface = drawn(view);
    // Returns false when cairo reports any failure writing the file.
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// ---- The text field's line ---------------------------------------------------------------

void text_line::replace(const std::string& s) {
    // Replaces the span from start() to end() with s, then collapses the selection to just after
    // the inserted bytes.
    const size_t from = start();
    text.replace(from, end() - from, s);
    anchor = caret = from + s.size();
}

// Returns false for any event it does not consume, so the caller can handle that event.
bool text_line::key(const event& e) {
    if (e.kind != event_kind::key_down) return false;
    const bool shift = (e.modifiers & modifier_shift) != 0;
    const bool command = (e.modifiers & (modifier_control | modifier_command)) != 0;
    auto move = [&](size_t to) {
        caret = to;
        if (!shift) anchor = caret;
    };
    switch (e.key) {
        case virtual_key::back:
            // With no selection, the span first grows to the previous character boundary, so
            // replace("") deletes one whole character.
            if (anchor == caret) anchor = platform::text::previous_boundary(text, caret);
            replace("");
            return true;
        case virtual_key::delete_forward:
            if (anchor == caret) anchor = platform::text::next_boundary(text, caret);
            replace("");
            return true;
        case virtual_key::left:
            // With a selection and no Shift, Left collapses to the selection's start instead of
            // moving. Right in the same case collapses to its end.
            move(anchor != caret && !shift ? start() : platform::text::previous_boundary(text, caret));
            return true;
        case virtual_key::right:
            move(anchor != caret && !shift ? end() : platform::text::next_boundary(text, caret));
            return true;
        case virtual_key::home:
        // The field holds a single line, so Up and Down act as Home and End.
        case virtual_key::up:
            move(0);
            return true;
        case virtual_key::end:
        case virtual_key::down:
            move(text.size());
            return true;
        default:
            break;
    }
    if (command) {
        // Among Control or Command shortcuts only A is handled, as select-all. Any other shortcut
        // is returned unhandled rather than typed.
        if (shortcut_character(e) != U'a' && shortcut_character(e) != U'A') return false;
        select_all();
        return true;
    }
    // Control characters and DEL are never inserted.
    if (e.character < 32 || e.character == 127) return false;
    std::string typed;
    platform::text::append_code_point(typed, e.character);
    replace(typed);
    return true;
}

}  // namespace platform::macos::detail
