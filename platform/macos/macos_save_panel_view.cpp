// The drawn save panel: a name, a folder and its entries, Save and Cancel.
#include "macos_dialog_drawing.h"
#include "macos_dialog_views.h"
#include "utf8_text.h"

#include <cairo.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace platform::macos::detail {

using namespace drawing;

namespace {

// Compares only the last path component and needs at least one character before the dot: "a.txt"
// matches "txt", ".txt" does not. The comparison is case-sensitive.
bool has_extension(const std::string& path, const std::string& ext) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.size() > ext.size() + 1 &&
           name.compare(name.size() - ext.size() - 1, std::string::npos, "." + ext) == 0;
}

bool offered(const std::string& name, const save_panel_request& request) {
    // With no types every file is offered; otherwise a file is offered when it ends in one of the
    // types' extensions.
    if (request.types.empty()) return true;
    for (const auto& type : request.types)
        if (has_extension(name, type.second)) return true;
    return false;
}

// Lowers ASCII letters only; other bytes, including UTF-8 sequences, stay as they are.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string joined(const std::string& folder, const std::string& name) {
    // Avoids "//name" when the folder is the root.
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folder's entries a person picks from: no hidden ones, folders first,
// then by name.
std::vector<save_panel_view::entry> read_folder(const std::string& folder, const save_panel_request& request) {
    std::vector<save_panel_view::entry> out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        // Skips hidden names, which also drops "." and "..".
        if (name.empty() || name[0] == '.') continue;
        struct stat st {};
        // stat follows links, so a link to a folder lists as a folder; names it cannot read are
        // left out.
        if (::stat(joined(folder, name).c_str(), &st) != 0) continue;
        // Folders are always pickable, regular files only when offered; sockets, devices and other
        // kinds are not listed.
        if (S_ISDIR(st.st_mode))
            out.push_back({name, true, true});
        else if (S_ISREG(st.st_mode))
            out.push_back({name, false, offered(name, request)});
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const save_panel_view::entry& a, const save_panel_view::entry& b) {
        if (a.folder != b.folder) return a.folder;
        const std::string la = lower(a.name), lb = lower(b.name);
        // Case-insensitive order, with byte order as tie-break, so "A" and "a" always sort the
        // same way.
        return la != lb ? la < lb : a.name < b.name;
    });
    return out;
}

constexpr double name_font = 13, text_inset = 6;

// How far the name is scrolled left so that the caret stays in its field.
double name_scroll(cairo_t* cr, const text_line& line, double room) {
    // Example: a caret 300 px into the text with 200 px of room shifts the text 100 px left,
    // putting the caret at the right edge; 0 when it fits.
    return std::max(0.0, text_width(cr, line.text.substr(0, line.caret)) - room);
}

}  // namespace

std::string with_offered_extension(const std::string& path, const save_panel_request& request) {
    // Example: "report" with types {pdf} and default extension "pdf" becomes "report.pdf";
    // "report.pdf" stays as it is, and so does every path when there are no types.
    if (offered(path, request) || request.default_extension.empty()) return path;
    return path + "." + request.default_extension;
}

save_panel_view::save_panel_view(const save_panel_request& request, const std::string& folder, bool german)
    : request_(request), german_(german) {
    first_name_ = !request.default_name.empty() ? request.default_name : german ? "Unbenannt" : "Untitled";
    offer_first_name();
    cairo_t* cr = measuring_context();
    use_font(cr, face::regular, 13);
    // Widens the field start to fit the longer label: 16 px margin, 10 px gap, then the widest
    // label, rounded up; it never shrinks below the value set before.
    fields_left_ = std::max(
        fields_left_, std::ceil(16 + 10 + std::max(text_width(cr, save_as_label()), text_width(cr, where_label()))));
    cairo_destroy(cr);
    open_folder(folder);
}

void save_panel_view::offer_first_name() {
    name_.text = first_name_;
    select_stem();
    // The next press in the field reselects the stem instead of placing the caret.
    press_keeps_stem_ = true;
}

void save_panel_view::select_stem() {
    // The name without its extension, ready to be typed over.
    name_.anchor = 0;
    name_.caret = name_.text.size();
    for (const auto& type : request_.types)
        if (has_extension(name_.text, type.second)) name_.caret = name_.text.size() - type.second.size() - 1;
}

void save_panel_view::open_folder(const std::string& folder) {
    folder_ = folder;
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    if (folder_.empty()) folder_ = "/";
    entries_ = read_folder(folder_, request_);
    selected_ = -1;
    first_row_ = 0;
}

rect save_panel_view::row_rect(int index) const {
    const rect l = list();
    // Rows are placed relative to the first shown row, 1 px inside the list's border; rows above
    // it get negative offsets.
    return {l.x + 1, l.y + 1 + (index - first_row_) * row_height, l.width - 2, row_height};
}

int save_panel_view::visible_rows() const {
    // Counts whole rows only.
    return int((list().height - 2) / row_height);
}

int save_panel_view::row_at(double x, double y) const {
    if (!contains(list(), x, y)) return -1;
    const int index = first_row_ + int(std::floor((y - list().y - 1) / row_height));
    // A point below the last entry or on the border answers -1.
    return index >= 0 && index < int(entries_.size()) ? index : -1;
}

void save_panel_view::scroll_to(int index) {
    if (index < first_row_) first_row_ = index;
    if (index >= first_row_ + visible_rows()) first_row_ = index - visible_rows() + 1;
    // Example: 10 visible rows, first row 0 and index 12 give first row 3; the clamp stops the
    // list from scrolling past its end.
    first_row_ = std::clamp(first_row_, 0, std::max(0, int(entries_.size()) - visible_rows()));
}

void save_panel_view::select(int index) {
    if (entries_.empty()) return;
    // Clamped so up on the first row and down on the last stay put.
    index = std::clamp(index, 0, int(entries_.size()) - 1);
    selected_ = index;
    scroll_to(index);
    // Picking a file takes its name, as the desktop's panel does.
    const entry& e = entries_[size_t(index)];
    // Folders and files not offered leave the typed name alone.
    if (!e.folder && e.pickable) {
        name_.text = e.name;
        name_.select_all();
    }
}

void save_panel_view::activate_row(int index) {
    // Copied because open_folder replaces entries_.
    const entry e = entries_[size_t(index)];
    if (e.folder)
        open_folder(joined(folder_, e.name));
    else if (e.pickable)
        save();
}

bool save_panel_view::name_usable() const {
    const std::string& n = name_.text;
    // Rejects empty names, "." and "..", and anything with a slash, since the folder is chosen in
    // the list.
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos;
}

void save_panel_view::save() {
    if (!name_usable()) return;
    // The name of a folder opens it.
    struct stat st {};
    const std::string named = joined(folder_, name_.text);
    // Typing the name of an existing folder opens it and offers the first name again.
    if (::stat(named.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        open_folder(named);
        offer_first_name();
        return;
    }
    const std::string path = with_offered_extension(named, request_);
    // The check uses the name with the extension appended, so "notes" is checked as "notes.txt"
    // when that is the default.
    if (::stat(path.c_str(), &st) == 0) {
        // A file is replaced only when the person says so; a folder that
        // has the file's name is opened.
        if (S_ISDIR(st.st_mode))
            open_folder(path);
        else
            question_ = path;
        return;
    }
    chosen_ = path;
    done_ = true;
}

void save_panel_view::answer_replace(bool replace) {
    // Without a pending question nothing happens; declining only clears the question and the panel
    // stays open.
    if (!question_) return;
    if (replace) {
        chosen_ = question_;
        done_ = true;
    }
    question_.reset();
}

size_t save_panel_view::offset_in_name(double x) const {
    cairo_t* cr = measuring_context();
    use_font(cr, face::regular, name_font);
    const rect f = name_field();
    const double left = f.x + text_inset - name_scroll(cr, name_, f.width - 2 * text_inset);
    size_t best = 0;
    double distance = std::abs(x - left);
    // Tries each boundary next_boundary yields and keeps the one nearest x; a point left of the
    // text gives 0. The loop ends at the text's end or when next_boundary answers 0.
    for (size_t i = text::next_boundary(name_.text, 0); i > 0 && i <= name_.text.size();
         i = text::next_boundary(name_.text, i)) {
        const double d = std::abs(x - (left + text_width(cr, name_.text.substr(0, i))));
        if (d < distance) {
            best = i;
            distance = d;
        }
        if (i == name_.text.size()) break;
    }
    cairo_destroy(cr);
    return best;
}

void save_panel_view::handle(const event& e) {
    // A finished panel or an open replace question takes no input.
    if (done_ || question_) return;
    switch (e.kind) {
        case event_kind::close_request:
            done_ = true;
            break;
        case event_kind::mouse_down: {
            if (!(e.buttons & button_left)) break;
            if (contains(name_field(), e.x, e.y)) {
                field_focused_ = true;
                // As the GUI kit's field: the press that starts the edit
                // leaves the stem selected, so that typing replaces it.
                if (press_keeps_stem_) {
                    press_keeps_stem_ = false;
                    select_stem();
                } else if (e.click_count >= 3) {
                    name_.select_all();
                } else if (e.click_count == 2) {
                    const text::range word = text::word_at(name_.text, offset_in_name(e.x));
                    name_.anchor = word.start;
                    name_.caret = word.end;
                } else {
                    name_.caret = offset_in_name(e.x);
                    // Shift keeps the anchor, so the press extends the selection.
                    if (!(e.modifiers & modifier_shift)) name_.anchor = name_.caret;
                }
            } else if (contains(list(), e.x, e.y)) {
                field_focused_ = false;
                // Leaving the field means the next press in it selects the stem again.
                press_keeps_stem_ = true;
                const int index = row_at(e.x, e.y);
                if (index >= 0) {
                    select(index);
                    // A double press opens a folder or saves under the picked file's name.
                    if (e.click_count >= 2) activate_row(index);
                }
            } else if (contains(save_button(), e.x, e.y) && name_usable()) {
                pressed_button_ = 1;
            } else if (contains(cancel_button(), e.x, e.y)) {
                pressed_button_ = 2;
            } else if (contains(up_button(), e.x, e.y) && folder_ != "/") {
                pressed_button_ = 3;
            }
            break;
        }
        case event_kind::mouse_up: {
            const int pressed = pressed_button_;
            pressed_button_ = 0;
            if (pressed == 1 && contains(save_button(), e.x, e.y)) save();
            if (pressed == 2 && contains(cancel_button(), e.x, e.y)) done_ = true;
            if (pressed == 3 && contains(up_button(), e.x, e.y)) {
                const size_t slash = folder_.rfind('/');
                // Example: "/a/b" goes to "/a", and "/a" (slash at 0) goes to "/".
                open_folder(slash == 0 || slash == std::string::npos ? "/" : folder_.substr(0, slash));
            }
            break;
        }
        case event_kind::mouse_wheel:
            if (contains(list(), e.x, e.y)) {
                // Three rows per wheel step; a positive wheel_dy scrolls towards the top.
                first_row_ -= int(std::lround(e.wheel_dy * 3));
                first_row_ = std::clamp(first_row_, 0, std::max(0, int(entries_.size()) - visible_rows()));
            }
            break;
        case event_kind::key_down:
            if (e.key == virtual_key::escape) {
                done_ = true;
            } else if (e.key == virtual_key::enter || e.key == virtual_key::keypad_enter) {
                // With the list focused and a folder selected, Enter opens it; otherwise it saves.
                if (!field_focused_ && selected_ >= 0 && entries_[size_t(selected_)].folder)
                    activate_row(selected_);
                else
                    save();
            } else if (e.key == virtual_key::tab) {
                // Tab toggles focus, but with an empty list it stays in the field; moving to the
                // list selects the first row when none is.
                field_focused_ = !field_focused_ || entries_.empty();
                if (!field_focused_) press_keeps_stem_ = true;
                if (!field_focused_ && selected_ < 0) select(0);
            } else if (field_focused_ ||
                       (e.character >= 32 && !(e.modifiers & (modifier_control | modifier_command)))) {
                // Typing goes to the name, which is a name, not a path: the
                // folder is chosen below it. A key the name takes starts the
                // edit as a first press would.
                field_focused_ = true;
                // A printable key without control or command goes to the name even from the list;
                // a slash is never passed to the name, so it cannot enter it.
                if (e.character != U'/' && name_.key(e)) press_keeps_stem_ = false;
            } else if (e.key == virtual_key::up || e.key == virtual_key::down) {
                // From no selection, up or down selects the first row.
                select(selected_ < 0 ? 0 : selected_ + (e.key == virtual_key::up ? -1 : 1));
            } else if (e.key == virtual_key::home || e.key == virtual_key::end) {
                select(e.key == virtual_key::home ? 0 : int(entries_.size()) - 1);
            }
            break;
        default:
            break;
    }
}

void save_panel_view::draw(cairo_t* cr) const {
    window_ground(cr, width(), height());
    const std::string title = !request_.title.empty() ? request_.title : german_ ? "Speichern" : "Save";
    use_font(cr, face::bold, 14);
    draw_text(cr, title, 16, 32, theme::title_text);

    // Name.
    use_font(cr, face::regular, 13);
    const std::string save_as = save_as_label();
    const rect f = name_field();
    // The label is right-aligned 10 px left of the field.
    draw_text(cr, save_as, f.x - 10 - text_width(cr, save_as), f.y + 17.5, theme::text);
    field_box(cr, f, field_focused_);
    cairo_save(cr);
    // Clips inside the border so scrolled text and selection stay within the field.
    cairo_rectangle(cr, f.x + 2, f.y + 2, f.width - 4, f.height - 4);
    cairo_clip(cr);
    use_font(cr, face::regular, name_font);
    const double left = f.x + text_inset - name_scroll(cr, name_, f.width - 2 * text_inset);
    const double from = left + text_width(cr, name_.text.substr(0, name_.start()));
    if (name_.anchor != name_.caret) {
        const double to = left + text_width(cr, name_.text.substr(0, name_.end()));
        // The selection turns grey while the field is not focused.
        set_colour(cr, field_focused_ ? theme::selection : grey(70));
        cairo_rectangle(cr, std::floor(from), f.y + 4, std::ceil(to) - std::floor(from) + 1, f.height - 8);
        cairo_fill(cr);
    }
    draw_text(cr, name_.text, left, f.y + 17.5, theme::title_text);
    // The caret shows only with the field focused and nothing selected.
    if (name_.anchor == name_.caret && field_focused_) {
        set_colour(cr, theme::title_text);
        cairo_rectangle(cr, std::round(from), f.y + 5, 1, f.height - 10);
        cairo_fill(cr);
    }
    cairo_restore(cr);

    // Folder, and the button to the enclosing one.
    const std::string where = where_label();
    const rect up = up_button();
    draw_text(cr, where, up.x - 10 - text_width(cr, where), up.y + 16.5, theme::text);
    // Drawn disabled at the root, matching the press check; the arrow on it is filled below.
    button(cr, up, "", false, pressed_button_ == 3, folder_ != "/");
    set_colour(cr, folder_ != "/" ? grey(225) : theme::muted_text);
    const double cx = up.x + up.width / 2, cy = up.y + up.height / 2;
    cairo_move_to(cr, cx, cy - 6);
    cairo_line_to(cr, cx + 6, cy + 1);
    cairo_line_to(cr, cx + 2, cy + 1);
    cairo_line_to(cr, cx + 2, cy + 6);
    cairo_line_to(cr, cx - 2, cy + 6);
    cairo_line_to(cr, cx - 2, cy + 1);
    cairo_line_to(cr, cx - 6, cy + 1);
    cairo_close_path(cr);
    cairo_fill(cr);
    const double path_left = up.x + up.width + 10;
    // The folder path is shortened from its start to fit between the up button and the list's
    // right edge.
    draw_text(cr, shorten_at_start(cr, folder_, list().x + list().width - path_left), path_left, up.y + 16.5,
              theme::title_text);

    // Entries.
    const rect l = list();
    set_colour(cr, theme::list);
    cairo_rectangle(cr, l.x, l.y, l.width, l.height);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_rectangle(cr, l.x + 1, l.y + 1, l.width - 2, l.height - 2);
    cairo_clip(cr);
    // One extra row is drawn so a partly shown bottom row is painted; the clip cuts it off.
    for (int i = first_row_; i < int(entries_.size()) && i < first_row_ + visible_rows() + 1; ++i) {
        const rect r = row_rect(i);
        const entry& e = entries_[size_t(i)];
        if (i == selected_)
            set_colour(cr, field_focused_ ? grey(70) : theme::selection);
        else
            set_colour(cr, i % 2 ? theme::list_stripe : theme::list);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_fill(cr);
        // Files not offered are drawn in muted ink.
        const colour ink = e.pickable ? theme::title_text : theme::muted_text;
        if (e.folder) {
            // A folder: a tabbed box before the name and an arrow after it.
            set_colour(cr, rgb(122, 150, 182));
            cairo_rectangle(cr, r.x + 8, r.y + 7, 6, 3);
            cairo_rectangle(cr, r.x + 8, r.y + 9, 14, 9);
            cairo_fill(cr);
            set_colour(cr, theme::muted_text);
            cairo_set_line_width(cr, 1.5);
            cairo_move_to(cr, r.x + r.width - 16, r.y + 7);
            cairo_line_to(cr, r.x + r.width - 12, r.y + 11);
            cairo_line_to(cr, r.x + r.width - 16, r.y + 15);
            cairo_stroke(cr);
        }
        draw_text(cr, e.name, r.x + 30, r.y + 15.5, ink);
    }
    cairo_restore(cr);
    if (int(entries_.size()) > visible_rows()) {
        // Where the rows shown lie among all of them.
        const double share = double(visible_rows()) / double(entries_.size());
        // Example: 40 entries with 10 visible give a thumb a quarter of the track, at least 12 px;
        // a first row of 20 puts its top halfway down.
        const double top = l.y + 2 + (l.height - 4) * double(first_row_) / double(entries_.size());
        set_colour(cr, grey(96));
        round_rect(cr, rect{l.x + l.width - 7, top, 4, std::max(12.0, (l.height - 4) * share)}, 2);
        cairo_fill(cr);
    }
    // The list gets the thicker focus ring when the name field is not focused.
    cairo_set_line_width(cr, field_focused_ ? 1 : 2);
    set_colour(cr, field_focused_ ? theme::field_edge : theme::focus);
    const double inset = field_focused_ ? 0.5 : 1;
    cairo_rectangle(cr, l.x + inset, l.y + inset, l.width - 2 * inset, l.height - 2 * inset);
    cairo_stroke(cr);

    button(cr, cancel_button(), german_ ? "Abbrechen" : "Cancel", false, pressed_button_ == 2, true);
    // Save looks enabled only with a usable name, as the press check requires.
    button(cr, save_button(), german_ ? "Speichern" : "Save", true, pressed_button_ == 1, name_usable());
}

}  // namespace platform::macos::detail
