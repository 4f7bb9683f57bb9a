// The theme's contract: the four colours of the dark theme, and sheets filled
// in from the templates that are exactly the texts the widgets are documented
// to carry.
#include "kv/widgets/button_dark.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/input_dialog.h"
#include "kv/widgets/label.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/message_box.h"
#include "kv/widgets/theme.h"

#include <QInputDialog>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace theme = kv::theme;

// sheet replaces @text, @window, @field and @border with the rgb() text of the dark theme's four
// colours, and the same colours are there as constants for painters.
TEST(theme, placeholders_and_painters_get_the_colours_of_the_dark_theme) {
    EXPECT_EQ(theme::sheet("text @text; window @window; fields @field; borders @border;"),
              "text rgb(198,213,210); window rgb(47,47,47); fields rgb(36,36,36); borders rgb(99,99,99);");
    EXPECT_EQ(QColor(theme::text), QColor(198, 213, 210));
    EXPECT_EQ(QColor(theme::window), QColor(47, 47, 47));
    EXPECT_EQ(QColor(theme::field), QColor(36, 36, 36));
    EXPECT_EQ(QColor(theme::border), QColor(99, 99, 99));
    // The icons' colours, opaque, and the button texts that follow them.
    EXPECT_EQ(kv::pixel_argb(theme::icon_hover), kv::pixel_argb(0xFFF0F0F0u));
    EXPECT_EQ(kv::pixel_argb(theme::icon_normal), kv::pixel_argb(0xFF818885u));
    EXPECT_EQ(theme::sheet("@hover @disabled"), "#f0f0f0 rgba(129,136,133,50%)");
}

// Every row builds a widget or dialog and compares its whole sheet, character for character. Any
// change to a template, a placeholder or the order of rules therefore fails here.
TEST(theme, widgets_carry_the_documented_sheets) {
    // The drop-down lists' tooltips and scroll bar, the end of three sheets.
    const std::string list_tail =
        "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}"
        "QScrollBar:vertical{border: none; background-color:rgb(47,47,47); width:11px;"
        " margin: 0px 0px 0px 0px; }QScrollBar::handle:vertical{border: 1px solid black; border-radius: 5px;"
        " background: rgb(0,0,0); min-height: 20px;}QScrollBar::add-line:vertical{background: black;"
        " height: 0px; subcontrol-position: bottom; subcontrol-origin: margin;}"
        "QScrollBar::sub-line:vertical{background: black; height: 0px; subcontrol-position: top;"
        " subcontrol-origin: margin;}";
    struct row {
        const char* what;
        std::function<QString()> sheet;
        std::string expected;
    };
    // Three sheets end in list_tail: the combobox and both input dialogs. The label's sheet is
    // only the tooltip rule.
    const row rows[] = {
        {"combobox", [] { return kv::combobox().styleSheet(); },
         "QComboBox{padding-left:0.2em;margin-top:0px;margin-bottom:0px;outline:0px;"
         "selection-background-color:rgb(200,210,200);font-size:12px;background-color:rgb(36,36,36);"
         "border: 1px solid rgb(99,99,99);selection-color:#000;}QComboBox QAbstractItemView{margin-top:0px;"
         "margin-bottom:0px;outline:0px;selection-background-color:rgb(200,210,200);"
         "background-color:rgb(36,36,36);border: 1px solid rgb(99,99,99);selection-color:#000;"
         "color:rgb(198,213,210);}QComboBox QAbstractItemView::item{padding-left:0.5em;}"
         "QComboBox::drop-down{outline:0px;selection-background-color:rgb(200,210,200);border-width:0px;"
         "border-left:1px solid rgb(99,99,99);}QComboBox::down-arrow{image:url(:/gui/combobox/arrow.png);"
         "width:20;}" +
             list_tail},
        {"message box", [] { return kv::message_box(QMessageBox::Information, "t", "x").styleSheet(); },
         "* {background-color: rgb(47,47,47);color: rgb(198,213,210); }"
         "/*QAbstractButton { background-color: rgb(36,36,36);background-image: none;border-image: none; }"
         "*/QAbstractButton{padding-left:0.5em; padding-top: 0.5ex; padding-right: 0.5em;"
         " padding-bottom: 0.25ex; border-style:none;border-width:3px;"
         "border-image:url(:/gui/button/dark_normal.png) 3 stretch;}"
         "QAbstractButton::pressed{border-style:none;border-width:3px;"
         "border-image:url(:/gui/button/dark_pressed.png) 3 stretch;}QAbstractButton::hover{color:#f0f0f0;}"
         "QAbstractButton::disabled{color:rgba(129,136,133,50%);}"},
        {"input dialog",
         [] {
             // style_dialog sets the sheet on the dialog it is given, so the sheet is read back
             // from that dialog.
             QInputDialog d;
             kv::style_dialog(d);
             return d.styleSheet();
         },
         "* {background: none;background-color: rgb(47,47,47);border-image: none;color: rgb(198,213,210); }"
         "/*QAbstractButton { background-color: rgb(99,99,99); }*/QAbstractButton{padding-left:0.5em;"
         " padding-top: 0.5ex; padding-right: 0.5em; padding-bottom: 0.25ex; border-style:none;"
         "border-width:3px;border-image:url(:/gui/button/dark_normal.png) 3 stretch;}"
         "QAbstractButton::pressed{border-style:none;border-width:3px;"
         "border-image:url(:/gui/button/dark_pressed.png) 3 stretch;}QAbstractButton::hover{color:#f0f0f0;}"
         "QAbstractButton::disabled{color:rgba(129,136,133,50%);}QLineEdit { border: 1px solid rgb(99,99,99);"
         " background-color: rgb(38,38,38); }QComboBox{padding-left:0.2em;margin-top:0px;margin-bottom:0px;"
         "outline:0px;selection-background-color:rgb(200,210,200);font-size:12px;"
         "background-color:rgb(36,36,36);border: 1px solid rgb(99,99,99);selection-color:#000;}"
         "QComboBox QAbstractItemView{margin-top:0px;margin-bottom:0px;outline:0px;"
         "selection-background-color:rgb(200,210,200);background-color:rgb(36,36,36);"
         "border: 1px solid rgb(99,99,99);selection-color:#000;}"
         "QComboBox QAbstractItemView::item{padding-left:0.5em;}QComboBox::drop-down{outline:0px;"
         "selection-background-color:rgb(200,210,200);border-width:0px;border-left:1px solid rgb(99,99,99);}"
         "QComboBox::down-arrow{image:url(:/gui/combobox/arrow.png);width:20;}" +
             list_tail},
        {"flat input dialog",
         [] {
             // The flat variant has no border images; buttons, line edit and combobox use
             // border:none instead.
             QInputDialog d;
             kv::style_dialog_flat(d);
             return d.styleSheet();
         },
         "* {background: none;background-color: rgb(47,47,47);border-image: none;color: rgb(198,213,210); }"
         "QAbstractButton{padding-left:0.5em; padding-top: 0.5ex; padding-right: 0.5em;"
         " padding-bottom: 0.25ex; border:none;}QAbstractButton::pressed{border-style:none;border:none;}"
         "QAbstractButton::hover{color:#f0f0f0;}QAbstractButton::disabled{color:rgba(129,136,133,50%);}"
         "QLineEdit {background:rgb(38,38,38);color:rgb(220,220,220);border:none;"
         "selection-background-color:rgb(198,213,210);selection-color:#000;}QComboBox{padding-left:0.2em;"
         "margin-top:0px;margin-bottom:0px;outline:0px;selection-background-color:rgb(200,210,200);"
         "font-size:12px;background-color:rgb(36,36,36);border:none;selection-color:#000;"
         "color:rgb(160,160,160);}QComboBox QAbstractItemView{margin-top:0px;margin-bottom:0px;outline:0px;"
         "selection-background-color:rgb(200,210,200);background-color:rgb(36,36,36);border:none;"
         "selection-color:#000;color:rgb(198,213,210);}QComboBox QAbstractItemView::item{padding-left:0.5em;}"
         "QComboBox::drop-down{outline:0px;selection-background-color:rgb(200,210,200);border:none;}"
         "QComboBox::down-arrow{image:url(:/gui/combobox/arrow.png);width:20;}" +
             list_tail},
        {"line edit", [] { return kv::lineedit().styleSheet(); },
         "kv--lineedit{    background:rgb(38,38,38);    color:rgb(198,213,210);"
         "    border: 1px solid rgb(99,99,99);    selection-background-color:rgb(198,213,210);"
         "    selection-color: #000;}kv--lineedit:disabled{    border: 1px solid rgb(75,75,75);"
         "    background: rgb(47,47,47);    color: rgb(100,100,100);}QToolTip{border:1px solid rgb(99,99,99);"
         "background-image:none;background-color:rgb(47,47,47);}"},
        {"label", [] { return kv::label().styleSheet(); },
         "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}"},
        {"dark button", [] { return kv::button_dark().styleSheet(); },
         "QPushButton{color:rgb(198,213,210);border-style:none;border-width:3px;"
         "border-image:url(:/gui/button/dark_normal.png) 3 stretch;text-align:center;;background:transparent;"
         "padding: 0.25em 1em;}QPushButton::hover{color:#f0f0f0;}QToolTip{border:1px solid rgb(99,99,99);"
         "background-image:none;background-color:rgb(47,47,47);}QPushButton::checked{border-style:none;"
         "border-width:3px;border-image:url(:/gui/button/dark_pressed.png) 3 stretch;}"
         "QPushButton::pressed{border-style:none;border-width:3px;"
         "border-image:url(:/gui/button/dark_pressed.png) 3 stretch;}"
         "QPushButton::disabled{color:rgba(129,136,133,50%);}"},
    };
    // Each sheet is built only here, so each widget lives only inside its own row's call.
    for (const row& r : rows) EXPECT_EQ(r.sheet().toStdString(), r.expected) << r.what;
}

// A placeholder name stops at the first character that cannot continue it. In "@fieldX@window1"
// both X and the digit 1 end a name and are kept. Only @ starts a placeholder, so %1 is left for
// later filling, an empty template stays empty, and @tooltip expands to the whole tooltip rule
// that tooltip() returns.
TEST(theme, a_placeholder_ends_where_a_name_cannot_go_on) {
    const QString tooltip =
        "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";
    struct row {
        const char* tmpl;
        QString filled;
    };
    const row rows[] = {
        {"", ""},
        {"QSlider{border: none;}", "QSlider{border: none;}"},
        {"rgb(%1,%2,%3);@border", "rgb(%1,%2,%3);rgb(99,99,99)"},
        {"@fieldX@window1", "rgb(36,36,36)Xrgb(47,47,47)1"},
        {"@tooltip@tooltip", tooltip + tooltip},
        {"a:@text;b:@text;", "a:rgb(198,213,210);b:rgb(198,213,210);"},
    };
    for (const row& r : rows) EXPECT_EQ(theme::sheet(r.tmpl), r.filled) << r.tmpl;
    EXPECT_EQ(theme::tooltip(), tooltip);
}

// An unknown name throws a std::string holding "no placeholder " and the name as read. A lone @
// and "@Border" both report "@", since the capital ends an empty name. Names are read greedily, so
// "@borders" is reported whole and not taken as @border plus s.
TEST(theme, an_unknown_placeholder_is_a_fault_of_ours) {
    struct row {
        const char* tmpl;
        const char* named;
    };
    // A capital letter ends a name, so "@Border" names nothing.
    const row rows[] = {{"color:@txt;", "@txt"}, {"@", "@"}, {"border:@Border;", "@"}, {"@text@borders", "@borders"}};
    for (const row& r : rows) {
        // If sheet returns normally, the row fails. Only a std::string is caught, so an exception
        // of any other type ends the test as a failure.
        try {
            theme::sheet(r.tmpl);
            ADD_FAILURE() << r.tmpl << " was filled in";
        } catch (const std::string& message) {
            EXPECT_NE(message.find(std::string("no placeholder ") + r.named), std::string::npos) << message;
        }
    }
}
