#pragma once
// The drawn alert and save panel apart from any window: what they show,
// where, and what the keyboard and the mouse do to them. macos_dialogs.cpp
// puts them into modal windows when a display is there; tests drive and draw
// them without one. Not installed for callers.

#include "macos_dialogs.h"
#include "macos_window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::macos::detail {

// The desktop's language for its own texts, decided as the plug-in decides
// its editor's (English wins where both are named).
bool german_desktop();

class dialog_view {
public:
    virtual ~dialog_view() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Draws all of the view; the context's origin is its top left corner.
    virtual void draw(cairo_t* cr) const = 0;
    virtual void handle(const event& e) = 0;
    virtual bool finished() const = 0;
};

struct alert_button {
    std::string label;
    bool is_default = false;  // Return presses it; drawn blue
    bool is_cancel = false;   // Escape and the close button press it
};

// Message, informative text and buttons (left to right) at the bottom right.
class alert_view final : public dialog_view {
public:
    alert_view(std::string message, std::string informative, std::vector<alert_button> buttons);
    int width() const override { return width_; }
    int height() const override { return height_; }
    void draw(cairo_t* cr) const override;
    void handle(const event& e) override;
    bool finished() const override { return chosen_ >= 0; }
    // The index of the button pressed, -1 while none.
    int chosen() const { return chosen_; }
    rect button_rect(size_t index) const { return buttons_[index].where; }

private:
    struct placed_button {
        alert_button button;
        rect where;
    };
    std::vector<std::string> message_lines_, text_lines_;  // wrapped
    std::vector<placed_button> buttons_;
    int width_ = 0, height_ = 0;
    int pressed_ = -1;  // the button under a press that is not yet released
    int chosen_ = -1;
};

// What an alert of the plug-in (run_alert) shows: "OK" and, when asked for,
// the alternate (cancel) button left of it.
alert_view make_alert(const alert_request& request);
// The save panel's question before a file is replaced: Cancel is the default.
alert_view make_replace_question(const std::string& path, bool german);

// One line of text being edited: a caret and a selection, as byte offsets
// on character boundaries.
struct text_line {
    std::string text;
    size_t anchor = 0, caret = 0;
    size_t start() const { return std::min(anchor, caret); }
    size_t end() const { return std::max(anchor, caret); }
    void select_all() {
        anchor = 0;
        caret = text.size();
    }
    // Keys of a single-line field; false for keys it does not use.
    bool key(const event& e);
    void replace(const std::string& s);
};

// A save panel: the file's name, the folder it goes to with the folder's
// entries to pick from (folders first, names in order; files of other types
// dimmed), the enclosing folder button, Save and Cancel.
class save_panel_view final : public dialog_view {
public:
    struct entry {
        std::string name;
        bool folder = false;
        bool pickable = true;
    };
    save_panel_view(const save_panel_request& request, const std::string& folder, bool german);
    int width() const override { return 560; }
    int height() const override { return 440; }
    void draw(cairo_t* cr) const override;
    void handle(const event& e) override;
    bool finished() const override { return done_; }

    // The path Save chose (the offered type's extension added when the name
    // has none of them), or nothing for Cancel.
    const std::optional<std::string>& chosen() const { return chosen_; }
    // Set when Save named an existing file: the panel waits for the answer
    // to the question whether to replace it.
    const std::optional<std::string>& replace_question() const { return question_; }
    void answer_replace(bool replace);

    const std::string& folder() const { return folder_; }
    const std::string& name() const { return name_.text; }
    const std::vector<entry>& entries() const { return entries_; }
    int selected() const { return selected_; }
    // The fields start after the longer of their labels.
    rect name_field() const { return {fields_left_, 48, 544 - fields_left_, 26}; }
    rect up_button() const { return {fields_left_, 86, 30, 24}; }
    rect save_button() const { return {444, 396, 100, 28}; }
    rect cancel_button() const { return {334, 396, 100, 28}; }
    rect list() const { return {16, 122, 528, 260}; }
    // Where entry `index` is drawn now (it may lie outside the list).
    rect row_rect(int index) const;
    static constexpr double row_height = 22;

private:
    void open_folder(const std::string& folder);
    // The default name again, its stem selected.
    void offer_first_name();
    // Selects the name without its offered extension (all of a name that
    // has none).
    void select_stem();
    std::string save_as_label() const { return german_ ? "Speichern unter:" : "Save As:"; }
    std::string where_label() const { return german_ ? "Ort:" : "Where:"; }
    void select(int index);
    void save();
    void activate_row(int index);
    int row_at(double x, double y) const;
    int visible_rows() const;
    void scroll_to(int index);
    bool name_usable() const;
    size_t offset_in_name(double x) const;

    save_panel_request request_;
    bool german_;
    std::string folder_;
    std::vector<entry> entries_;
    double fields_left_ = 110;
    std::string first_name_;
    text_line name_;
    bool field_focused_ = true;
    // The next press into the name starts its edit: it keeps the stem
    // selected instead of placing the caret. Set when the panel offers its
    // name and when the list takes the focus; a press or a key in the name
    // clears it.
    bool press_keeps_stem_ = true;
    int selected_ = -1;
    int first_row_ = 0;
    int pressed_button_ = 0;  // 0 none, 1 Save, 2 Cancel, 3 enclosing folder
    bool done_ = false;
    std::optional<std::string> chosen_;
    std::optional<std::string> question_;
};

// The view drawn on its own: 0xAARRGGBB pixels, rows top down, and as a
// PNG for a person to look at.
std::vector<uint32_t> render(const dialog_view& view);
bool write_png(const dialog_view& view, const std::string& path);

// The path with the default extension added when it ends in none of the
// request's extensions, as a save panel that offers file types does.
std::string with_offered_extension(const std::string& path, const save_panel_request& request);

}  // namespace platform::macos::detail
