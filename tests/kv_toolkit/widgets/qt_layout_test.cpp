// The grid layout: cursor, spans, placement, the repeat guard and the click path.
#include "kv/widgets/qt_layout.h"

#include "kv/diagnostics.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace p = kv::qt::property;

namespace {

using pos = std::pair<int, int>;  // column, row

// Reads the cell through the static widgets_in_cells map and returns column first, as in pos.
pos where(QWidget* w) {
    const kv::qt::cell* c = kv::qt::layout::widgets_in_cells.at(w);
    return {c->column, c->row};
}

// A parent widget of a given size with the layout on it, laid out on demand.
struct grid {
    // n is the line length: columns, or rows when column_major is set, with 0 for a line that
    // never wraps. The layout is created on parent, which owns it.
    explicit grid(int n = 0, bool column_major = false, int w = 300, int h = 100) {
        parent.resize(w, h);
        l = new kv::qt::layout(&parent, n, column_major);
    }
    QWidget* add_plain() { return l->add(new QWidget); }
    // invalidate then activate forces a pass even when nothing marked the layout dirty.
    void lay_out() {
        l->invalidate();
        l->activate();
    }
    QWidget parent;
    kv::qt::layout* l;
};

}  // namespace

// With n = 3, a row-major grid wraps after three columns and a column-major grid after three rows.
// With n = 0, the cursor stays on its first line for all seven widgets.
TEST(layout, cursor_fills_rows_or_columns) {
    struct row {
        int n;
        bool column_major;
        std::vector<pos> expected;
    };
    const row rows[] = {
        {3, false, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}},
        {3, true, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}}},
        {0, false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}},
        {0, true, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}},
    };
    for (const row& r : rows) {
        grid g(r.n, r.column_major);
        std::vector<pos> got;
        for (int i = 0; i < 7; ++i) got.push_back(where(g.add_plain()));
        EXPECT_EQ(got, r.expected) << r.n << " " << r.column_major;
        EXPECT_EQ(g.l->count(), 7);
    }
}

// newline on a widget starts a new line after it. In a row-major grid b goes to (0, 1); in a
// column-major grid the next widget goes to column 1.
TEST(layout, newline_starts_a_new_row_or_column) {
    grid rows(0, false);
    QWidget* a = rows.l->add(new QWidget, p::newline);
    QWidget* b = rows.l->add(new QWidget);
    QWidget* c = rows.l->add(new QWidget);
    EXPECT_EQ(where(a), pos(0, 0));
    EXPECT_EQ(where(b), pos(0, 1));
    EXPECT_EQ(where(c), pos(1, 1));

    grid columns(0, true);
    columns.l->add(new QWidget, p::newline);
    EXPECT_EQ(where(columns.l->add(new QWidget)), pos(1, 0));
}

// A span of 2 at (0, 0) marks (1, 0) as covered, so b lands at (2, 0) and c wraps. The covered
// position is a cell of its own, which makes count() 4.
TEST(layout, span_covers_positions_the_cursor_skips) {
    grid g(3);
    QWidget* a = g.l->add(new QWidget, p::column_span = 2);
    QWidget* b = g.add_plain();
    QWidget* c = g.add_plain();
    EXPECT_EQ(where(a), pos(0, 0));
    EXPECT_EQ(where(b), pos(2, 0));
    EXPECT_EQ(where(c), pos(0, 1));
    // Three widgets and the covered position.
    EXPECT_EQ(g.l->count(), 4);
    EXPECT_TRUE(g.l->cells.at({1, 0}).covered);

    // A row span reaches into the next row.
    grid tall(2);
    tall.l->add(new QWidget, p::row_span = 2);
    tall.add_plain();
    EXPECT_EQ(where(tall.add_plain()), pos(1, 1));
}

TEST(layout, fixed_and_shared_column_widths) {
    struct row {
        int first, second;
        int x2, w2, w1;
    };
    // The parent is 300 wide, and a width of 0 means a share of what is left. 100 and 0 give 100
    // and 200; 0 and 0 give 150 each; 0 and 60 give 240, with b at x 240.
    const row rows[] = {{100, 0, 100, 200, 100}, {0, 0, 150, 150, 150}, {0, 60, 240, 60, 240}};
    for (const row& r : rows) {
        grid g(2, false, 300, 100);
        QWidget* a = g.l->add(new QWidget, p::column_width = r.first);
        QWidget* b = g.l->add(new QWidget, p::column_width = r.second);
        g.lay_out();
        EXPECT_EQ(a->geometry(), QRect(0, 0, r.w1, 100)) << r.first << " " << r.second;
        EXPECT_EQ(b->geometry(), QRect(r.x2, 0, r.w2, 100)) << r.first << " " << r.second;
    }
}

// In a 100 x 50 cell, no margins centre the widget at (100 - 20) / 2 = 40 and (50 - 20) / 2 = 15.
// A right margin of 5 and a bottom margin of 3 give 100 - 5 - 20 = 75 and 50 - 3 - 20 = 27. Left
// and top margins place it at them. Setting both sides puts it at (0, 0).
TEST(layout, fixed_size_widget_sits_by_its_margins) {
    // One 100 x 50 cell; a 20 x 20 widget.
    struct row {
        const char* what;
        kv::qt::property_list margins;
        QPoint expected;
    };
    const row rows[] = {
        {"centred", kv::qt::property_list(), {40, 15}},
        {"right and bottom edge", kv::qt::property_list(p::margin_right = 5, p::margin_bottom = 3), {75, 27}},
        {"left and top edge", kv::qt::property_list(p::margin_left = 5, p::margin_top = 3), {5, 3}},
        {"both set: corner", kv::qt::property_list(p::margin = {3, 4, 5, 6}), {0, 0}},
    };
    for (const row& r : rows) {
        grid g(0, false, 100, 50);
        QWidget* w = g.l->add(new QWidget, p::width = 20, p::height = 20, r.margins);
        g.lay_out();
        EXPECT_EQ(w->geometry(), QRect(r.expected, QSize(20, 20))) << r.what;
    }
}

TEST(layout, filling_widget_leaves_margins_and_paddings_background_covers_paddings) {
    grid g(0, false, 100, 50);
    kv::qt::cell* c = nullptr;
    QWidget* w = g.l->add(new QWidget, p::margin = {1, 2, 3, 4}, p::padding = {5, 6, 7, 8}, p::offset = {10, 20});
    c = kv::qt::layout::widgets_in_cells.at(w);
    g.lay_out();
    // x = 4 + 8, width = 100 - 4 - 2 - 14; y = 1 + 5, height = 50 - 1 - 3 - 12.
    EXPECT_EQ(w->geometry(), QRect(12 + 10, 6 + 20, 80, 34));
    // The background covers the paddings but not the margins, and the offset is not applied to it:
    // x 4, y 1, width 100 - 4 - 2 = 94, height 50 - 1 - 3 = 46. It is parented to the layout's
    // parent.
    EXPECT_EQ(c->background()->geometry(), QRect(4, 1, 94, 46));
    EXPECT_EQ(c->background()->parentWidget(), &g.parent);
}

// Explicit column and row indices leave column 1 empty. It takes no width, so b starts right where
// a ends, at 100. Each widget gets 100 of the 300.
TEST(layout, empty_position_between_widgets_takes_no_width) {
    grid g(0, false, 300, 100);
    QWidget* a = g.l->add(new QWidget, 0u, 0u);
    QWidget* b = g.l->add(new QWidget, 2u, 0u);
    g.lay_out();
    EXPECT_EQ(g.l->count(), 2);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(b->geometry(), QRect(100, 0, 100, 100));
}

// Row 0 is fixed at 20, and the other two rows share the remaining 80 as 40 each. The minimum
// height is that one fixed row.
TEST(layout, rows_stack_with_fixed_and_shared_heights) {
    grid g(1, false, 50, 100);
    QWidget* a = g.l->add(new QWidget, p::row_height = 20);
    QWidget* b = g.add_plain();
    QWidget* c = g.add_plain();
    g.lay_out();
    EXPECT_EQ(a->geometry(), QRect(0, 0, 50, 20));
    EXPECT_EQ(b->geometry(), QRect(0, 20, 50, 40));
    EXPECT_EQ(c->geometry(), QRect(0, 60, 50, 40));
    EXPECT_EQ(g.l->minimumSize(), QSize(0, 20));
    EXPECT_EQ(g.l->sizeHint(), QSize(20, 60));
}

// setGeometry with an unchanged parent size lays out at most five times in a row. A pass shows as
// w returning from (7, 7) to (0, 0), so eight tries count 5.
TEST(layout, unchanged_size_is_laid_out_at_most_five_times_in_a_row) {
    grid g(0, false, 100, 50);
    QWidget* w = g.add_plain();
    int passes = 0;
    for (int i = 0; i < 8; ++i) {
        w->move(7, 7);
        g.l->setGeometry(QRect());
        passes += w->pos() == QPoint(0, 0);
    }
    EXPECT_EQ(passes, 5);
    // A new size lays out again.
    g.parent.resize(120, 50);
    w->move(7, 7);
    g.l->setGeometry(QRect());
    EXPECT_EQ(w->pos(), QPoint(0, 0));
}

TEST(layout, add_item_is_refused) {
    grid g;
    // Going through the QLayout interface throws. Widgets must come in through add.
    EXPECT_THROW(g.l->addWidget(new QWidget), kv::exception);
}

// While the click function runs, current_cell is the clicked widget's cell. resize_row lays out
// immediately: below moves from 20 to 60 within the click, and the parent keeps its size.
TEST(layout, click_function_sees_its_cell_and_resizes_its_row_at_once) {
    grid g(1, false, 100, 100);
    g.parent.show();
    auto* button = new QPushButton("b");
    kv::qt::cell* seen = nullptr;
    g.l->add(
        button,
        [&] {
            seen = kv::qt::layout::current_cell;
            seen->resize_row(60);
        },
        p::row_height = 20);
    QWidget* below = g.add_plain();
    g.lay_out();
    ASSERT_EQ(below->y(), 20);
    const QSize window_size = g.parent.size();

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(seen, kv::qt::layout::widgets_in_cells.at(button));
    // No turn of the event loop in between.
    EXPECT_EQ(below->y(), 60);
    EXPECT_EQ(button->height(), 60);
    EXPECT_EQ(g.parent.size(), window_size);
}

TEST(layout, resize_with_the_current_size_lays_out_nothing) {
    grid g(1, false, 100, 100);
    QWidget* w = g.l->add(new QWidget, p::row_height = 20);
    g.lay_out();
    kv::qt::cell* c = kv::qt::layout::widgets_in_cells.at(w);
    w->move(7, 7);
    // Each call repeats the current value (row height 20, column width 0), so no pass runs and w
    // stays at (7, 7). A new column width of 30 lays out at once.
    c->resize_row(20);
    c->resize_column(0);
    c->resize_row_column(0, 20);
    EXPECT_EQ(w->pos(), QPoint(7, 7));
    c->resize_row_column(30, 20);
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->width(), 30);
}

// Deleting a widget drops its map entry and its item. The later items move up, so c is now at
// index 1, and indices out of range give nullptr.
TEST(layout, deleted_widget_frees_its_position) {
    grid g(0, false, 300, 100);
    QWidget* a = g.add_plain();
    QWidget* b = g.add_plain();
    QWidget* c = g.add_plain();
    g.lay_out();
    delete b;
    EXPECT_EQ(kv::qt::layout::widgets_in_cells.count(b), 0u);
    EXPECT_EQ(g.l->count(), 2);
    EXPECT_EQ(g.l->itemAt(0)->widget(), a);
    EXPECT_EQ(g.l->itemAt(1)->widget(), c);
    EXPECT_EQ(g.l->itemAt(2), nullptr);
    EXPECT_EQ(g.l->itemAt(-1), nullptr);
    g.parent.resize(301, 100);
    g.lay_out();
    // The freed column takes no width: c follows a.
    EXPECT_EQ(c->x(), a->width());
    QWidget* d = g.l->add(new QWidget, 1u, 0u);
    EXPECT_EQ(where(d), pos(1, 0));
}

// Deleting the layout removes its widgets' entries from the static map, though the widget itself
// lives on with the parent.
TEST(layout, destroyed_layout_leaves_no_entries) {
    QPointer<QWidget> w;
    {
        grid g;
        w = g.add_plain();
        g.parent.setLayout(nullptr);
        delete g.l;
        EXPECT_EQ(kv::qt::layout::widgets_in_cells.count(w.data()), 0u);
    }
}

// On a shown parent, an added widget becomes visible once events are processed. With p::hide it is
// parented but stays hidden.
TEST(layout, widget_added_to_a_shown_window_is_shown_unless_hidden) {
    grid g;
    g.parent.show();
    QWidget* shown = g.add_plain();
    QWidget* hidden = g.l->add(new QWidget, p::hide);
    QApplication::processEvents();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(hidden->parentWidget(), &g.parent);
}

// Without a parent, added widgets stay unparented until setLayout adopts them. Then the fixed 30
// goes to b, and a takes the other 70 of 100.
TEST(layout, layout_without_parent_is_adopted_by_set_layout) {
    auto* l = new kv::qt::layout(2);
    auto* a = l->add(new QWidget);
    auto* b = l->add(new QWidget, p::column_width = 30);
    EXPECT_EQ(a->parentWidget(), nullptr);
    QWidget parent;
    parent.resize(100, 40);
    parent.setLayout(l);
    EXPECT_EQ(a->parentWidget(), &parent);
    EXPECT_EQ(b->parentWidget(), &parent);
    l->activate();
    EXPECT_EQ(a->geometry(), QRect(0, 0, 70, 40));
    EXPECT_EQ(b->geometry(), QRect(70, 0, 30, 40));
}

// Adding a layout returns a holder widget that fills the cell and parents the inner layout's
// widgets. The inner layout is laid out by its own activate: x gets its fixed 10 and the holder's
// 30 height.
TEST(layout, nested_layout_fills_its_cell) {
    grid g(1, false, 100, 100);
    auto* inner = new kv::qt::layout(0);
    QWidget* x = inner->add(new QWidget, p::column_width = 10);
    QWidget* holder = g.l->add(inner, p::row_height = 30);
    g.lay_out();
    EXPECT_EQ(holder->geometry(), QRect(0, 0, 100, 30));
    EXPECT_EQ(x->parentWidget(), holder);
    inner->activate();
    EXPECT_EQ(x->geometry(), QRect(0, 0, 10, 30));
}
