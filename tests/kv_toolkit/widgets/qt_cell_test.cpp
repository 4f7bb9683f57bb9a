// Cells: how property lists set them up, and the style-sheet merge.
#include "kv/widgets/qt_cell.h"
#include "kv/widgets/qt_stylesheet.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace p = kv::qt::property;

// Four-value lists follow the CSS order: top, right, bottom, left.
TEST(cell, margin_and_padding_lists_run_top_right_bottom_left) {
    kv::qt::cell c;
    c.apply_properties(kv::qt::property_list(p::margin = {1, 2, 3, 4}, p::padding = {5, 6, 7, 8}));
    EXPECT_EQ(c.margin_top, 1);
    EXPECT_EQ(c.margin_right, 2);
    EXPECT_EQ(c.margin_bottom, 3);
    EXPECT_EQ(c.margin_left, 4);
    EXPECT_EQ(c.padding_top, 5);
    EXPECT_EQ(c.padding_right, 6);
    EXPECT_EQ(c.padding_bottom, 7);
    EXPECT_EQ(c.padding_left, 8);
}

// Entries are applied in list order. margin_top = 9 replaces the 1 from the margin list, and
// offset_x = 7 replaces the 3 from offset, while offset_y keeps its 4.
TEST(cell, later_entries_overwrite_earlier_ones) {
    kv::qt::cell c;
    c.apply_properties(
        kv::qt::property_list(p::margin = {1, 2, 3, 4}, p::margin_top = 9, p::offset = {3, 4}, p::offset_x = 7));
    EXPECT_EQ(c.margin_top, 9);
    EXPECT_EQ(c.margin_right, 2);
    EXPECT_EQ(c.margin_left, 4);
    EXPECT_EQ(c.offset_x, 7);
    EXPECT_EQ(c.offset_y, 4);
}

// Each list keeps its own values, even though both use the same property objects. Applying second
// does not change what first reads later, so again still gets 20.
TEST(cell, lists_built_before_either_is_applied_keep_their_own_values) {
    kv::qt::property_list first(p::row_height = 20, p::column_span = 2);
    kv::qt::property_list second(p::row_height = 35, p::column_span = 3);
    kv::qt::cell a, b;
    a.apply_properties(first);
    b.apply_properties(second);
    EXPECT_EQ(a.row_height, 20);
    EXPECT_EQ(a.column_span, 2);
    EXPECT_EQ(b.row_height, 35);
    EXPECT_EQ(b.column_span, 3);
    // A list can be applied again later and still reads what it was built with.
    kv::qt::cell again;
    again.apply_properties(first);
    EXPECT_EQ(again.row_height, 20);
}

// A comma-built vector of core property pointers is also accepted. The unknown stranger is
// skipped, newline is set, and margin_top keeps its default of -1.
TEST(cell, core_pointer_lists_read_the_globals_and_ignore_unknown_properties) {
    kv::property stranger;
    kv::qt::cell c;
    c.apply_properties((stranger, (p::newline, kv::make_property_vector())));
    EXPECT_TRUE(c.newline);
    EXPECT_EQ(c.margin_top, -1);
}

// widget_size_as_cell_column_width copies the widget's 33 x 44 into width and height and copies 33
// into cell_column_width. disable and hide act on the widget itself.
TEST(cell, widget_effects) {
    QWidget parent;
    auto* w = new QWidget(&parent);
    w->resize(33, 44);
    kv::qt::cell c(w);
    c.apply_properties(kv::qt::property_list(p::widget_size_as_cell_column_width, p::disable, p::hide));
    EXPECT_EQ(c.width, 33);
    EXPECT_EQ(c.height, 44);
    EXPECT_EQ(c.cell_column_width, 33);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(w->isHidden());

    // size fixes the widget at exactly 12 x 14, setting its current, minimum and maximum size
    // alike.
    c.apply_properties(kv::qt::property_list(p::size = {12, 14}));
    EXPECT_EQ(c.width, 12);
    EXPECT_EQ(w->size(), QSize(12, 14));
    EXPECT_EQ(w->minimumSize(), QSize(12, 14));
    EXPECT_EQ(w->maximumSize(), QSize(12, 14));
}

// With no widget, the widget-based properties, hide and style_sheet leave the defaults alone: -1
// for width and height, 0 for cell_column_width.
TEST(cell, widget_size_without_widget_changes_nothing) {
    kv::qt::cell c;
    c.apply_properties(kv::qt::property_list(p::widget_size, p::widget_size_as_cell_column_width, p::hide,
                                             p::style_sheet = "color:red;"));
    EXPECT_EQ(c.width, -1);
    EXPECT_EQ(c.height, -1);
    EXPECT_EQ(c.cell_column_width, 0);
}

// background_disable appends its two declarations after the sheet that was already given, keeping
// their order.
TEST(cell, background_sheets_are_appended) {
    kv::qt::cell c;
    c.apply_properties(kv::qt::property_list(p::background_style_sheet = "border:none;", p::background_disable));
    EXPECT_EQ(c.background()->styleSheet(), "border:none;background-color:none;background-image:none;");
}

// A name that is set again moves to the end with its new value. Here color:blue follows
// border:none, and color:red is gone.
TEST(cell, style_sheet_property_merges_into_the_widget_sheet) {
    QWidget w;
    w.setStyleSheet("color:red;border:none;");
    kv::qt::cell c(&w);
    c.apply_properties(kv::qt::property_list(p::style_sheet = "color:blue;"));
    EXPECT_EQ(w.styleSheet(), "border:none;color:blue;");
}

// Copies of a cell share one background widget. Without a parent, it is deleted when the last copy
// goes. Once it has a parent, the parent owns it and it outlives the cell.
TEST(cell, an_unparented_background_goes_with_the_last_copy) {
    QPointer<QWidget> bg;
    {
        kv::qt::cell c;
        bg = c.background();
        kv::qt::cell copy = c;
        EXPECT_EQ(copy.background(), c.background());
    }
    EXPECT_TRUE(bg.isNull());

    QWidget parent;
    {
        kv::qt::cell c;
        bg = c.background();
        bg->setParent(&parent);
    }
    EXPECT_FALSE(bg.isNull());
}

// isEmpty is true only with no widget and no cover. A covered position counts as occupied.
TEST(cell, empty_only_without_widget_and_cover) {
    QWidget w;
    kv::qt::cell with_widget(&w), filler, placeholder;
    placeholder.covered = true;
    EXPECT_FALSE(with_widget.isEmpty());
    EXPECT_TRUE(filler.isEmpty());
    EXPECT_FALSE(placeholder.isEmpty());
    EXPECT_EQ(with_widget.widget(), &w);
}

// The second member is compared first, so {5, 0} sorts before {0, 1}. Equal positions are not
// less, and -1 sorts before 0.
TEST(cell_position, orders_by_row_then_column) {
    using pos = kv::qt::cell_position;
    EXPECT_TRUE((pos{5, 0} < pos{0, 1}));
    EXPECT_TRUE((pos{0, 1} < pos{1, 1}));
    EXPECT_FALSE((pos{1, 1} < pos{1, 1}));
    EXPECT_TRUE((pos{-1, 0} < pos{0, 0}));
}

TEST(stylesheet, merge_table) {
    struct row {
        const char* text;
        const char* merged;
    };
    const row rows[] = {
        {"color:red", "color:red;"},                                                   // closed by one semicolon
        {"color:red;;", "color:red;"},                                                 // empty declarations dropped
        {"colorred;width:3px;", "width:3px;"},                                         // no colon
        {":red;width:3px;", "width:3px;"},                                             // empty name
        {"color:;width:3px;", "width:3px;"},                                           // empty value
        {"background-image:url(:/gui/a.png);", "background-image:url(:/gui/a.png);"},  // colon in the value
        {"color:red;border:none;color:blue;", "border:none;color:blue;"},              // last wins, by name
        {"color: red;", "color: red;"},                                                // blanks kept
        {"QWidget{color:red;}", "QWidget{color:red;"},  // blocks are broken apart like plain text
        {"", ""},
    };
    // A fresh stylesheet for each row keeps one row's declarations out of the next.
    for (const row& r : rows) {
        kv::qt::stylesheet s;
        s.set(r.text);
        EXPECT_EQ(s.text(), r.merged) << r.text;
    }
}

// The "" selector holds plain declarations, written without braces. A named selector is written as
// a braced block followed by a newline.
TEST(stylesheet, selector_blocks_are_written_when_present) {
    kv::qt::stylesheet s;
    s.selectors["QLabel"]["color"] = "red";
    s.selectors[""]["border"] = "none";
    EXPECT_EQ(s.text(), "border:none;QLabel{color:red;}\n");
}
