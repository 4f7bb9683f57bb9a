// The drawn alert and save panel without a window: what keys and clicks
// answer, what the panel lists and chooses, and their pictures (written to
// platform-screens/ for a person to look at).
#include "macos_dialog_drawing.h"
#include "macos_dialog_views.h"
#include "plain_support.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace pm = platform::macos;
namespace pd = platform::macos::detail;
namespace fs = std::filesystem;

namespace {

// A key press as the window services deliver it: a virtual key, the character typed (0 for none)
// and the modifier mask.
pm::event key(pm::virtual_key k, char32_t c = 0, unsigned modifiers = 0) {
    pm::event e;
    e.kind = pm::event_kind::key_down;
    e.key = k;
    e.character = c;
    e.modifiers = modifiers;
    return e;
}

// Text input: a character with no virtual key, as typing reaches the name field.
pm::event typed(char32_t c) {
    return key(pm::virtual_key::none, c);
}

// Aims at the centre of r with the left button. click_count numbers the click within a run.
pm::event mouse(pm::event_kind kind, const pm::rect& r, int clicks = 1) {
    pm::event e;
    e.kind = kind;
    e.x = r.x + r.width / 2;
    e.y = r.y + r.height / 2;
    e.buttons = pm::button_left;
    e.click_count = clicks;
    return e;
}

// Sends a down and an up for each click, counted 1, 2 and so on. So clicks = 2 ends on a count of
// 2, a double click.
void click(pd::dialog_view& view, const pm::rect& r, int clicks = 1) {
    for (int i = 1; i <= clicks; ++i) {
        view.handle(mouse(pm::event_kind::mouse_down, r, i));
        view.handle(mouse(pm::event_kind::mouse_up, r, i));
    }
}

std::string screens_folder() {
    // create_directories does nothing when the folder exists.
    const std::string folder = plain_support::output_folder() + "/platform-screens";
    fs::create_directories(folder);
    return folder;
}

// The colour of a pixel, 0xRRGGBB.
uint32_t colour_at(const pd::dialog_view& view, const pm::rect& r) {
    // Renders the whole view and reads the pixel 6 in from r's left edge at its middle row,
    // masking off the top byte. For r at x 300, y 200, height 28 in a 460-wide view, that is index
    // 214 × 460 + 306.
    const std::vector<uint32_t> pixels = pd::render(view);
    return pixels[size_t(r.y + r.height / 2) * size_t(view.width()) + size_t(r.x + 6)] & 0xFFFFFFu;
}

}  // namespace

TEST(DrawnAlert, KeysClicksAndTheCloseButtonAnswer) {
    const pm::alert_request question{"Huvola", "Are you sure you want to delete the selected preset (Warm look)?",
                                     "Cancel"};
    const pm::alert_request notice{"Huvola", "Error saving preset", ""};
    // question has Cancel (0) and OK (1). notice, with an empty cancel text, has only one button,
    // at 0.
    struct Case {
        const char* what;
        const pm::alert_request& request;
        std::function<void(pd::alert_view&)> act;
        int chosen;  // the button, left to right
    };
    // Return and keypad Enter press the default, OK. Escape and the close request press Cancel.
    const std::vector<Case> cases = {
        {"Return presses the default", question, [](pd::alert_view& v) { v.handle(key(pm::virtual_key::enter)); }, 1},
        {"the keypad's Enter too", question, [](pd::alert_view& v) { v.handle(key(pm::virtual_key::keypad_enter)); },
         1},
        {"Escape presses Cancel", question, [](pd::alert_view& v) { v.handle(key(pm::virtual_key::escape)); }, 0},
        {"the close button cancels", question,
         [](pd::alert_view& v) {
             pm::event close;
             close.kind = pm::event_kind::close_request;
             v.handle(close);
         },
         0},
        {"a click on Cancel", question, [](pd::alert_view& v) { click(v, v.button_rect(0)); }, 0},
        {"a click on OK", question, [](pd::alert_view& v) { click(v, v.button_rect(1)); }, 1},
        {"a press on OK released on Cancel presses nothing", question,
         [](pd::alert_view& v) {
             // A press and its release must land on the same button, or nothing is chosen.
             v.handle(mouse(pm::event_kind::mouse_down, v.button_rect(1)));
             v.handle(mouse(pm::event_kind::mouse_up, v.button_rect(0)));
         },
         -1},
        {"other keys do nothing", question, [](pd::alert_view& v) { v.handle(typed(U'y')); }, -1},
        {"Escape closes a notice with its only button", notice,
         [](pd::alert_view& v) { v.handle(key(pm::virtual_key::escape)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pd::alert_view view = pd::make_alert(c.request);
        c.act(view);
        EXPECT_EQ(view.chosen(), c.chosen);
        EXPECT_EQ(view.finished(), c.chosen >= 0);
    }
}

TEST(DrawnAlert, WrapsItsTextAndDrawsTheDefaultButtonBlue) {
    const std::string long_text =
        "Soll das ausgewählte Preset (Ein sehr langer Name für einen warmen Abendlook mit viel Orange) gelöscht "
        "werden? Diese Aktion lässt sich nicht rückgängig machen.";
    pd::alert_view one_line = pd::make_alert({"Huvola", "Preset speichern?", "Abbrechen"});
    pd::alert_view wrapped = pd::make_alert({"Huvola", long_text, "Abbrechen"});
    // The width is fixed, so long text wraps and grows only the height.
    EXPECT_EQ(one_line.width(), wrapped.width());
    EXPECT_GT(wrapped.height(), one_line.height() + 2 * 16) << "three lines or more";
    // The buttons sit at the bottom right, OK rightmost.
    const pm::rect ok = wrapped.button_rect(1), cancel = wrapped.button_rect(0);
    // Cancel ends left of OK, and OK ends 20 from the right and 16 from the bottom.
    EXPECT_LT(cancel.x + cancel.width, ok.x);
    EXPECT_EQ(ok.x + ok.width, wrapped.width() - 20);
    EXPECT_EQ(ok.y + ok.height, wrapped.height() - 16);
    const uint32_t blue = colour_at(wrapped, ok), grey = colour_at(wrapped, cancel);
    // In OK, blue exceeds red by more than 30. Cancel's grey has red and blue within 2.
    EXPECT_GT(int(blue & 0xFF), int((blue >> 16) & 0xFF) + 30) << std::hex << blue;
    EXPECT_NEAR(int(grey & 0xFF), int((grey >> 16) & 0xFF), 2) << std::hex << grey;
    EXPECT_TRUE(pd::write_png(wrapped, screens_folder() + "/alert_de.png"));
    EXPECT_TRUE(pd::write_png(pd::make_alert({"Huvola",
                                              "Are you sure you want to delete the selected preset (Warm "
                                              "look)?",
                                              "Cancel"}),
                              screens_folder() + "/alert_en.png"));
}

TEST(DrawnAlert, TheReplaceQuestionDefaultsToCancel) {
    for (bool german : {false, true}) {
        SCOPED_TRACE(german);
        pd::alert_view asked = pd::make_replace_question("/home/me/luts/look.cube", german);
        // Return presses button 1 and a click on button 0 chooses it, in both languages.
        asked.handle(key(pm::virtual_key::enter));
        EXPECT_EQ(asked.chosen(), 1) << "Return keeps the file";
        pd::alert_view replace = pd::make_replace_question("/home/me/luts/look.cube", german);
        click(replace, replace.button_rect(0));
        EXPECT_EQ(replace.chosen(), 0);
        EXPECT_TRUE(pd::write_png(replace, screens_folder() + (german ? "/replace_de.png" : "/replace_en.png")));
    }
}

namespace {

// A folder as a colourist's LUT folder looks: a subfolder, LUTs of both
// offered types, a file of another type and a hidden one.
struct lut_folder {
    plain_support::temp_dir dir;
    // Two folders, LUTs of both offered types in mixed case, a .txt and a hidden .cube. There is
    // one more LUT inside Looks for the cases that open it.
    lut_folder() {
        fs::create_directory(dir.file("Looks"));
        fs::create_directory(dir.file("archive"));
        for (const char* name : {"warm.cube", "Cool.3dl", "notes.txt", ".hidden.cube"})
            plain_support::write_file(dir.file(name), "x");
        plain_support::write_file(dir.file("Looks/night.cube"), "x");
    }
};

// Offers cube and 3dl. Names without an offered extension get .cube in the cases below.
const pm::save_panel_request export_request{
    "Export LUT", {{"Cube LUT", "cube"}, {"3DL LUT", "3dl"}}, "cube", nullptr, "", ""};

}  // namespace

TEST(DrawnSavePanel, ListsFoldersFirstAndDimsOtherTypes) {
    lut_folder luts;
    // A trailing slash on the start path is dropped from folder().
    pd::save_panel_view panel(export_request, luts.dir.path() + "/", false);
    EXPECT_EQ(panel.folder(), luts.dir.path());
    std::vector<std::string> names;
    std::vector<bool> pickable;
    for (const auto& e : panel.entries()) {
        names.push_back(e.name + (e.folder ? "/" : ""));
        pickable.push_back(e.pickable);
    }
    // Folders come first, then files, each sorted regardless of case: archive before Looks, Cool
    // before notes. The hidden file is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"archive/", "Looks/", "Cool.3dl", "notes.txt", "warm.cube"}));
    // Only notes.txt, of a type not offered, is listed but not pickable.
    EXPECT_EQ(pickable, (std::vector<bool>{true, true, true, false, true}));
    // With no default name, the field starts as Untitled, or Unbenannt in German.
    EXPECT_EQ(panel.name(), "Untitled");
    EXPECT_TRUE(pd::write_png(panel, screens_folder() + "/save_panel_en.png"));
    pd::save_panel_view german(export_request, luts.dir.path(), true);
    EXPECT_EQ(german.name(), "Unbenannt");
    EXPECT_TRUE(pd::write_png(german, screens_folder() + "/save_panel_de.png"));
}

TEST(DrawnSavePanel, WhatEachGestureSaves) {
    lut_folder luts;
    const std::string here = luts.dir.path();
    struct Case {
        const char* what;
        std::function<void(pd::save_panel_view&)> act;
        std::optional<std::string> chosen;  // relative to the folder
    };
    auto type = [](pd::save_panel_view& p, const std::string& text) {
        for (char c : text) p.handle(typed(char32_t(c)));
    };
    const std::vector<Case> cases = {
        {"typing replaces the selected name; Return saves with the default type",
         [&](pd::save_panel_view& p) {
             // The start name is selected, so typing replaces it. Return adds .cube.
             type(p, "Blue Cup");
             p.handle(key(pm::virtual_key::enter));
         },
         "Blue Cup.cube"},
        {"an offered type stays",
         [&](pd::save_panel_view& p) {
             // A typed offered extension is kept, with no .cube added.
             type(p, "night.3dl");
             p.handle(key(pm::virtual_key::enter));
         },
         "night.3dl"},
        {"a slash is not typed: the name stays a name",
         [&](pd::save_panel_view& p) {
             // Slashes are dropped as typed, so "../x" becomes "..x", then "..x.cube", inside the
             // folder.
             type(p, "../x");
             p.handle(key(pm::virtual_key::enter));
         },
         "..x.cube"},
        {"the Save button",
         [&](pd::save_panel_view& p) {
             type(p, "a");
             click(p, p.save_button());
         },
         "a.cube"},
        {"a double click on a folder opens it; a name is saved there",
         [&](pd::save_panel_view& p) {
             // Row 1 is Looks, after archive; the double click enters it.
             click(p, p.row_rect(1), 2);
             type(p, "b");
             click(p, p.save_button());
         },
         "Looks/b.cube"},
        {"the enclosing folder button goes back up",
         [&](pd::save_panel_view& p) {
             click(p, p.row_rect(1), 2);
             click(p, p.up_button());
             type(p, "c");
             p.handle(key(pm::virtual_key::enter));
         },
         "c.cube"},
        {"Tab to the list (its first entry), Down and Return open the second folder",
         [&](pd::save_panel_view& p) {
             // Tab focuses the list on row 0, Down selects Looks and Return opens it. The second
             // Tab returns to the field with the name selected, so d replaces it.
             p.handle(key(pm::virtual_key::tab));
             p.handle(key(pm::virtual_key::down));
             p.handle(key(pm::virtual_key::enter));
             p.handle(key(pm::virtual_key::tab));
             type(p, "d");
             p.handle(key(pm::virtual_key::enter));
         },
         "Looks/d.cube"},
        {"a typed folder's name opens the folder",
         [&](pd::save_panel_view& p) {
             // A name matching a folder in view opens that folder instead of saving.
             type(p, "archive");
             p.handle(key(pm::virtual_key::enter));
             EXPECT_EQ(p.folder(), p.folder().substr(0, p.folder().rfind('/')) + "/archive");
             type(p, "e");
             p.handle(key(pm::virtual_key::enter));
         },
         "archive/e.cube"},
        {"a file of another type cannot be picked",
         [&](pd::save_panel_view& p) {
             // Row 3 is notes.txt. A click there leaves the name unchanged.
             click(p, p.row_rect(3));
             EXPECT_EQ(p.name(), "Untitled");
             p.handle(key(pm::virtual_key::escape));
         },
         std::nullopt},
        {"Escape cancels", [&](pd::save_panel_view& p) { p.handle(key(pm::virtual_key::escape)); }, std::nullopt},
        {"the Cancel button", [&](pd::save_panel_view& p) { click(p, p.cancel_button()); }, std::nullopt},
        {"an empty name saves nothing",
         [&](pd::save_panel_view& p) {
             // Back removes the selected name. With an empty name, neither Return nor Save
             // finishes.
             p.handle(key(pm::virtual_key::back));
             p.handle(key(pm::virtual_key::enter));
             click(p, p.save_button());
             EXPECT_FALSE(p.finished());
             p.handle(key(pm::virtual_key::escape));
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh panel in the temp folder. None of these names an existing file,
        // so no replace question stays pending.
        pd::save_panel_view panel(export_request, here, false);
        c.act(panel);
        EXPECT_TRUE(panel.finished());
        EXPECT_FALSE(panel.replace_question());
        EXPECT_EQ(panel.chosen(), c.chosen ? std::optional<std::string>(here + "/" + *c.chosen) : std::nullopt);
    }
}

TEST(DrawnSavePanel, AnExistingFileIsReplacedOnlyWhenThePersonSaysSo) {
    lut_folder luts;
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        pd::save_panel_view panel(export_request, luts.dir.path(), false);
        // A click on a file takes its name; "warm" completes to the file too.
        click(panel, panel.row_rect(4));
        EXPECT_EQ(panel.name(), "warm.cube");
        panel.handle(key(pm::virtual_key::back));
        for (char c : std::string("warm")) panel.handle(typed(char32_t(c)));
        panel.handle(key(pm::virtual_key::enter));
        // The name matches an existing file, so Return asks instead of finishing.
        ASSERT_TRUE(panel.replace_question());
        EXPECT_EQ(*panel.replace_question(), luts.dir.file("warm.cube"));
        panel.handle(key(pm::virtual_key::escape));  // the panel waits for the answer
        EXPECT_FALSE(panel.finished());
        // false clears the question and leaves the panel open with nothing chosen. true finishes
        // with the existing path.
        panel.answer_replace(replace);
        EXPECT_FALSE(panel.replace_question());
        EXPECT_EQ(panel.finished(), replace);
        EXPECT_EQ(panel.chosen(), replace ? std::optional<std::string>(luts.dir.file("warm.cube")) : std::nullopt);
    }
    // A double click on a file saves it (and asks).
    pd::save_panel_view panel(export_request, luts.dir.path(), false);
    // Row 2 is Cool.3dl. Its double click saves that name and so asks too.
    click(panel, panel.row_rect(2), 2);
    ASSERT_TRUE(panel.replace_question());
    EXPECT_EQ(*panel.replace_question(), luts.dir.file("Cool.3dl"));
}

TEST(DrawnSavePanel, TheNameFieldEditsAsADesktopField) {
    lut_folder luts;
    pm::save_panel_request request = export_request;
    request.default_name = "look.cube";
    pd::save_panel_view panel(request, luts.dir.path(), false);
    // The name before its extension is selected.
    for (char c : std::string("Warm")) panel.handle(typed(char32_t(c)));
    // Typing replaces the selected stem and keeps .cube.
    EXPECT_EQ(panel.name(), "Warm.cube");
    // From the caret after Warm, two Shift+Left select rm, which the next character replaces.
    panel.handle(key(pm::virtual_key::left, 0, pm::modifier_shift));
    panel.handle(key(pm::virtual_key::left, 0, pm::modifier_shift));
    panel.handle(typed(U'\u00e4'));
    EXPECT_EQ(panel.name(), "Wa\xC3\xA4.cube");
    // Ctrl+A selects the whole name, extension included, so x replaces all of it.
    panel.handle(key(pm::virtual_key::none, U'a', pm::modifier_control));
    panel.handle(typed(U'x'));
    EXPECT_EQ(panel.name(), "x");
    // The same key where the keyboard's active group types Cyrillic: its
    // Latin letter makes the shortcut.
    pm::event cyrillic = key(pm::virtual_key::none, U'\u0444', pm::modifier_control);
    // shortcut holds the key's Latin letter, and the panel takes Ctrl+A from it although the
    // character is Cyrillic.
    cyrillic.shortcut = U'a';
    panel.handle(cyrillic);
    panel.handle(typed(U'y'));
    EXPECT_EQ(panel.name(), "y");
    // Home puts the caret before the single character, and Delete forward removes it.
    panel.handle(key(pm::virtual_key::home));
    panel.handle(key(pm::virtual_key::delete_forward));
    EXPECT_EQ(panel.name(), "");
    // A click in the field puts the caret where it is.
    for (char c : std::string("abcd")) panel.handle(typed(char32_t(c)));
    // The rect's centre is at x + 3, left of the text that starts 6 inside the field, so the caret
    // goes to the start. The field was already being edited, so the press places the caret.
    click(panel, pm::rect{panel.name_field().x + 1, panel.name_field().y, 4, panel.name_field().height});
    panel.handle(typed(U'_'));
    EXPECT_EQ(panel.name(), "_abcd");
}

namespace {

// x in the panel of the boundary after the first n bytes of the name, as
// the field draws it: 13-point text 6 points inside the field.
double name_x(const pd::save_panel_view& panel, size_t n) {
    cairo_t* cr = pd::drawing::measuring_context();
    pd::drawing::use_font(cr, pd::drawing::face::regular, 13);
    // For n = 2 in look.cube, this is the boundary between lo and ok.
    const double width = pd::drawing::text_width(cr, panel.name().substr(0, n));
    cairo_destroy(cr);
    return panel.name_field().x + 6 + width;
}

// A press (and release) into the name field at x, count times in a row as
// the window services count double and triple clicks.
void click_name(pd::save_panel_view& panel, double x, int count = 1, unsigned modifiers = 0) {
    const pm::rect f = panel.name_field();
    for (int i = 1; i <= count; ++i) {
        // A zero-width rect at x makes mouse() aim exactly at x, at the field's middle row. The
        // modifiers go on both the down and the up.
        pm::event e = mouse(pm::event_kind::mouse_down, pm::rect{x, f.y, 0, f.height}, i);
        e.modifiers = modifiers;
        panel.handle(e);
        e.kind = pm::event_kind::mouse_up;
        panel.handle(e);
    }
}

}  // namespace

// The name field selects as the GUI kit's field does: the press that starts
// editing it keeps the name's stem selected, so that typing replaces it;
// later clicks place the caret, select a word or everything.
TEST(DrawnSavePanel, EachPressIntoTheNameLeavesWhatTypingReplaces) {
    lut_folder luts;
    struct Case {
        const char* gesture;
        const char* name;  // the default name
        std::function<void(pd::save_panel_view&)> act;
        const char* typed;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"a first click right of the name keeps the stem", "look.cube",
         [](pd::save_panel_view& p) { click_name(p, p.name_field().x + p.name_field().width - 10); }, "nav",
         "nav.cube"},
        {"a first click into the middle keeps the stem", "look.cube",
         [](pd::save_panel_view& p) { click_name(p, name_x(p, 2)); }, "nav", "nav.cube"},
        {"a first click keeps all of a name without an offered extension", "Unbenannt",
         [](pd::save_panel_view& p) { click_name(p, p.name_field().x + p.name_field().width - 10); }, "nav", "nav"},
        {"a second click places the caret", "look.cube",
         [](pd::save_panel_view& p) {
             click_name(p, name_x(p, 2));
             // The second press places the caret at boundary 2, between lo and ok.
             click_name(p, name_x(p, 2));
         },
         "_", "lo_ok.cube"},
        {"Shift+click extends from the caret", "look.cube",
         [](pd::save_panel_view& p) {
             click_name(p, name_x(p, 1));
             click_name(p, name_x(p, 1));
             // The caret sits after l, and Shift+click at boundary 3 selects oo.
             click_name(p, name_x(p, 3), 1, pm::modifier_shift);
         },
         "X", "lXk.cube"},
        {"a double click selects the word", "warm look.cube",
         [](pd::save_panel_view& p) {
             click_name(p, name_x(p, 1));
             // Boundary 7 falls inside look, so the double click selects that word.
             click_name(p, name_x(p, 7), 2);
         },
         "tone", "warm tone.cube"},
        {"a double click on a dot selects the dot alone", "warm look.cube",
         [](pd::save_panel_view& p) {
             click_name(p, name_x(p, 1));
             // Boundary 9 is just before the dot, and one pixel right lands on it.
             click_name(p, name_x(p, 9) + 1, 2);
         },
         "-", "warm look-cube"},
        {"a triple click selects everything", "warm look.cube",
         [](pd::save_panel_view& p) {
             click_name(p, name_x(p, 1));
             click_name(p, name_x(p, 7), 3);
         },
         "x", "x"},
        {"the first press after the list had the focus keeps the stem", "look.cube",
         [](pd::save_panel_view& p) {
             click_name(p, name_x(p, 1));
             click_name(p, name_x(p, 1));
             // Row 0 is archive. Clicking it moves focus to the list, so the next press into the
             // field is a first press again.
             click(p, p.row_rect(0));  // a folder: the name stays
             click_name(p, name_x(p, 2));
         },
         "nav", "nav.cube"},
        {"a file picked in the list: the first press keeps its stem", "look.cube",
         [](pd::save_panel_view& p) {
             // Picking the file sets its name, and the first press then selects its stem, warm.
             click(p, p.row_rect(4));  // warm.cube
             click_name(p, name_x(p, 2));
         },
         "cold", "cold.cube"},
        {"Tab to the list and back: the first press keeps the stem", "look.cube",
         [](pd::save_panel_view& p) {
             click_name(p, name_x(p, 1));
             click_name(p, name_x(p, 1));
             // Two Tabs go to the list and back, so the next press counts as a first press.
             p.handle(key(pm::virtual_key::tab));
             p.handle(key(pm::virtual_key::tab));
             click_name(p, name_x(p, 2));
         },
         "nav", "nav.cube"},
        {"after typing, a click places the caret", "look.cube",
         [](pd::save_panel_view& p) {
             p.handle(typed(U'w'));
             // The field is already being edited, so even the first click places the caret, here
             // after w.
             click_name(p, name_x(p, 1));
         },
         "_", "w_.cube"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        pm::save_panel_request request = export_request;
        request.default_name = c.name;
        pd::save_panel_view panel(request, luts.dir.path(), false);
        c.act(panel);
        // The typed text follows the gesture, one event per byte.
        for (const char* t = c.typed; *t; ++t) panel.handle(typed(char32_t(*t)));
        EXPECT_EQ(panel.name(), c.result);
    }
}

TEST(DrawnSavePanel, TheWheelAndTheArrowsScrollALongFolder) {
    plain_support::temp_dir dir;
    // 40 files, look100 to look139, sorted in that order.
    for (int i = 0; i < 40; ++i) plain_support::write_file(dir.file("look" + std::to_string(100 + i) + ".cube"), "x");
    pd::save_panel_view panel(export_request, dir.path(), false);
    const pm::rect list = panel.list();
    // Row 0 begins one pixel below the list's top.
    EXPECT_EQ(panel.row_rect(0).y, list.y + 1);
    pm::event wheel = mouse(pm::event_kind::mouse_wheel, list);
    wheel.wheel_dy = -2;  // down
    panel.handle(wheel);
    // Two wheel steps down bring row 6 to the top.
    EXPECT_EQ(panel.row_rect(6).y, list.y + 1);
    panel.handle(key(pm::virtual_key::tab));
    // Tab focuses the list. End selects the last row and scrolls it fully into view.
    panel.handle(key(pm::virtual_key::end));
    EXPECT_EQ(panel.selected(), 39);
    EXPECT_LE(panel.row_rect(39).y + panel.row_height, list.y + list.height) << "the last row is in view";
    // A file selected in the list puts its name into the field.
    EXPECT_EQ(panel.name(), "look139.cube");
    EXPECT_TRUE(pd::write_png(panel, screens_folder() + "/save_panel_scrolled.png"));
}
