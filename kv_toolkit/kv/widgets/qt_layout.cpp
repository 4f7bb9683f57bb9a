/*
 * Keeps widgets in cells keyed by grid position and places them itself from the parent's size.
 * add_ finds a free position through the cursor, store parents and registers the widget,
 * recalc_spannings fills the positions under spans and the gaps, and setGeometry moves every
 * widget. Fixed rows and columns keep their pixels, and zero-sized ones share what is left.
 * widgets_in_cells is shared by all layouts; its entries are dropped when their widget is
 * destroyed or their layout is deleted. current_cell is set only when a button's click function
 * starts.
 */
#include "kv/widgets/qt_layout.h"

#include "kv/diagnostics.h"

#include <algorithm>
#include <cmath>

namespace kv::qt {

// One map for every layout instance, so a lookup may find a cell in any layout.
std::map<QWidget*, cell*> layout::widgets_in_cells;
cell* layout::current_cell = nullptr;

layout::layout(int n_, bool column_major_) : column_major(column_major_), n(n_) {
    // Placement starts at the parent's corner; margins would only distort
    // the minimum size Qt derives from ours.
    setContentsMargins(0, 0, 0, 0);
}

layout::layout(QWidget* parent, int n_, bool column_major_) : QLayout(parent), column_major(column_major_), n(n_) {
    setContentsMargins(0, 0, 0, 0);
}

// These cells die with the layout, so the pointers into them must not stay behind.
layout::~layout() {
    for (auto it = widgets_in_cells.begin(); it != widgets_in_cells.end();) {
        if (it->second->layout == this)
            it = widgets_in_cells.erase(it);
        else
            ++it;
    }
    if (current_cell && current_cell->layout == this) current_cell = nullptr;
}

// Empty fillers from recalc_spannings do not count, so the cursor may place widgets over them.
bool layout::taken(const cell_position& p) const {
    const auto it = cells.find(p);
    return it != cells.end() && (it->second.has_widget() || it->second.covered);
}

// Example, row-major with n = 2: from column 1, row 0 the column becomes 2 >= 2, so the cursor
// wraps to column 0, row 1.
void layout::advance_cursor() {
    if (!column_major) {
        ++cursor.column;
        if (n != 0 && cursor.column >= n) {
            ++cursor.row;
            cursor.column = 0;
        }
    } else {
        ++cursor.row;
        if (n != 0 && cursor.row >= n) {
            ++cursor.column;
            cursor.row = 0;
        }
    }
}

// Steps 1, 3 and 4 of adding: parent the widget, store the cell at the
// position, register the widget.
cell& layout::store(cell c, const cell_position& p) {
    QWidget* w = c.widget();
    QWidget* parent = parentWidget();
    // Without a parent widget the widgets wait for QWidget::setLayout, which
    // adopts them through itemAt(); parenting them to nothing would make them windows.
    if (w && parent && w->parentWidget() != parent) addChildWidget(w);
    c.layout = this;
    c.column = p.column;
    c.row = p.row;

    // Assigning into the existing map node keeps its address, so any pointer to it would now see
    // the new cell.
    auto existing = cells.find(p);
    if (existing != cells.end()) {
        // The replaced cell's widget no longer has a cell here.
        QWidget* old = existing->second.widget();
        if (old && old != w) {
            auto entry = widgets_in_cells.find(old);
            if (entry != widgets_in_cells.end() && entry->second == &existing->second) widgets_in_cells.erase(entry);
        }
        existing->second = std::move(c);
    } else {
        existing = cells.emplace(p, std::move(c)).first;
    }
    cell& stored = existing->second;
    // A widget that already has an entry gets it moved to its new cell; the destroyed connection
    // is only made when no entry exists.
    if (w) {
        auto entry = widgets_in_cells.find(w);
        if (entry == widgets_in_cells.end()) {
            // The entry must never outlive the widget: a later widget at the
            // same address would otherwise find a stranger's cell.
            QObject::connect(w, &QObject::destroyed, [w] { widgets_in_cells.erase(w); });
            widgets_in_cells.emplace(w, &stored);
        } else {
            entry->second = &stored;
        }
    }
    return stored;
}

// New entries are 0, which setGeometry treats as sharing the free space.
void layout::grow_to(const cell_position& p) {
    if (int(column_widths.size()) < p.column + 1) column_widths.resize(p.column + 1, 0);
    if (int(row_heights.size()) < p.row + 1) row_heights.resize(p.row + 1, 0);
}

// Positions are skipped before placing and again after moving on, so the cursor always rests on a
// free position.
void layout::add_(cell c) {
    while (taken(cursor)) advance_cursor();
    const cell_position p = cursor;
    cell& stored = store(std::move(c), p);
    // Read before recalc_spannings, which may overwrite this cell in place when an earlier span
    // covers its position.
    const int column_width = stored.column_width;
    const int row_height = stored.row_height;
    const bool newline = stored.newline;
    recalc_spannings();
    last_position = p;
    grow_to(p);
    if (column_width > 0) column_widths[p.column] = column_width;
    if (row_height > 0) row_heights[p.row] = row_height;
    // A newline starts the next row (column when column_major) whether n is reached or not.
    if (newline) {
        if (!column_major) {
            cursor.column = 0;
            ++cursor.row;
        } else {
            cursor.row = 0;
            ++cursor.column;
        }
    } else {
        advance_cursor();
    }
    while (taken(cursor)) advance_cursor();
}

// recalc_spannings passes no_recalc so that its own placeholders do not start another pass.
void layout::add_(cell c, unsigned column, unsigned row, bool no_recalc) {
    const cell_position p{int(column), int(row)};
    store(std::move(c), p);
    if (!no_recalc) recalc_spannings();
    grow_to(p);
    last_position = p;
}

// Example: a cell at column 1, row 0 with column_span 2 gets a covered placeholder at column 2,
// row 0. Placing it grows column_widths, so spans widen the grid.
void layout::recalc_spannings() {
    cell placeholder;
    placeholder.covered = true;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const cell_position origin = it->first;
        const int cs = it->second.column_span;
        const int rs = it->second.row_span;
        for (int dc = 0; dc < cs; ++dc)
            for (int dr = 0; dr < rs; ++dr)
                if (dc != 0 || dr != 0) add_(placeholder, origin.column + dc, origin.row + dr, true);
    }
    // Gaps are filled only within the current sizes of column_widths and row_heights.
    for (int c = 0; c < int(column_widths.size()); ++c)
        for (int r = 0; r < int(row_heights.size()); ++r)
            if (cells.find({c, r}) == cells.end()) add_(cell(), c, r);
}

void layout::addItem(QLayoutItem* item) {
    // The item was handed over to this layout (QLayout::addWidget makes one
    // just for the call); refused, it would be lost.
    delete item;
    throw kv::exception("This layout works different. Use add() instead.");
}

// count and itemAt skip the same empty fillers in the same row-by-row order, so index i names the
// i-th counted cell.
int layout::count() const {
    return int(std::count_if(cells.begin(), cells.end(),
                             [](const auto& e) { return e.second.has_widget() || e.second.covered; }));
}

QLayoutItem* layout::itemAt(int index) const {
    if (index < 0) return nullptr;
    for (const auto& [position, c] : cells) {
        if (!c.has_widget() && !c.covered) continue;
        if (index-- == 0) return const_cast<cell*>(&c);
    }
    return nullptr;
}

namespace {

// Zero entries count as zero_as. Example: widths {80, 0} and heights {20} give a minimum of 80 x
// 20 and a hint of 100 x 20.
QSize sums(const std::vector<int>& widths, const std::vector<int>& heights, int zero_as) {
    int w = 0, h = 0;
    for (int v : widths) w += v == 0 ? zero_as : v;
    for (int v : heights) h += v == 0 ? zero_as : v;
    return QSize(w, h);
}

}  // namespace

QSize layout::minimumSize() const {
    return sums(column_widths, row_heights, 0);
}

QSize layout::sizeHint() const {
    return sums(column_widths, row_heights, 20);
}

// Resetting repeat_count keeps the repeat guard in setGeometry from skipping this pass.
void layout::relayout_now() {
    repeat_count = 0;
    invalidate();
    activate();
}

void layout::setGeometry(const QRect& r) {
    // Qt's record of the rectangle only; placement follows the parent's size.
    QLayout::setGeometry(r);
    QWidget* parent = parentWidget();
    if (!parent) return;
    const int W = parent->width();
    const int H = parent->height();
    // Qt may ask again and again at one size while widgets settle; a few
    // repeats are enough.
    if (W == last_width && H == last_height) {
        if (repeat_count++ > 3) return;
    } else {
        repeat_count = 0;
    }
    last_width = W;
    last_height = H;

    // Example: W = 300 and column_widths {80, 0, 0} leave 220, so each zero column gets 110. Fixed
    // sizes larger than the parent make the share negative.
    float free_w = float(W), free_h = float(H);
    int zero_columns = 0, zero_rows = 0;
    for (int v : column_widths) {
        free_w -= float(v);
        zero_columns += v == 0;
    }
    for (int v : row_heights) {
        free_h -= float(v);
        zero_rows += v == 0;
    }
    const float share_w = zero_columns ? free_w / float(zero_columns) : 0.f;
    const float share_h = zero_rows ? free_h / float(zero_rows) : 0.f;
    // With no rows there is nothing to place.
    if (row_heights.empty()) return;

    auto column_size = [&](int j) {
        const int v = j < int(column_widths.size()) ? column_widths[j] : 0;
        return v != 0 ? float(v) : share_w;
    };
    auto row_size = [&](int i) {
        const int v = i < int(row_heights.size()) ? row_heights[i] : 0;
        return v != 0 ? float(v) : share_h;
    };
    // Position along one axis: a fixed size sits by its margins, otherwise the
    // widget fills the span less margins and paddings.
    auto place = [](float start, float span, float fixed, float m1, float m2, float p1, float p2, float& pos,
                    float& length) {
        // Example: a fixed 50 in a span of 110 with both margins at -1 is centred at start + 30.
        // With no fixed size, margins of -1 and paddings of 5 on each side give a length of 100 at
        // start + 5.
        if (fixed > 0) {
            if (m1 < 0 && m2 < 0)
                pos = start + span / 2 - fixed / 2;
            else if (m1 < 0)
                pos = start + span - fixed - m2;
            else if (m2 < 0)
                pos = start + m1;
            else
                pos = start;
            length = fixed;
        } else {
            length = span - std::max(m1, 0.f) - std::max(m2, 0.f) - (p1 + p2);
            pos = start + std::max(m1, 0.f) + p1;
        }
    };

    float Y = 0;
    for (int i = 0; i < int(row_heights.size()); ++i) {
        float X = 0;
        for (int j = 0; j < int(column_widths.size()); ++j) {
            auto found = cells.find({j, i});
            if (found == cells.end()) continue;
            cell& c = found->second;

            // cell_column_width replaces only the first column's width for this cell; the other
            // spanned columns keep their own sizes or shares.
            float e = 0;
            if (c.column_span >= 1) {
                const int first = j < int(column_widths.size()) ? column_widths[j] : 0;
                e = c.cell_column_width > 0 ? float(c.cell_column_width) : first != 0 ? float(first) : share_w;
                for (int k = 1; k < c.column_span; ++k) e += column_size(j + k);
            }
            float s = 0;
            // Rows past the end of row_heights count as a share through row_size.
            if (c.row_span >= 1)
                for (int k = 0; k < c.row_span; ++k) s += row_size(i + k);

            float x, w, y, h;
            place(X, e, c.width, c.margin_left, c.margin_right, c.padding_left, c.padding_right, x, w);
            place(Y, s, c.height, c.margin_top, c.margin_bottom, c.padding_top, c.padding_bottom, y, h);

            QWidget* widget = c.widget();
            if (widget) {
                // The offsets move only the widget; the background stays at the unshifted
                // position.
                widget->move(int(float(c.offset_x) + x), int(float(c.offset_y) + y));
                widget->setFixedSize(int(std::max(0.f, w)), int(std::max(0.f, h)));
            }
            if (QWidget* bg = c.background()) {
                bg->move(int(x - c.padding_left), int(y - c.padding_top));
                // The background covers the widget's rectangle grown by the paddings.
                bg->setFixedSize(int(std::max(0.f, w + c.padding_left + c.padding_right)),
                                 int(std::max(0.f, h + c.padding_top + c.padding_bottom)));
                // Parenting again on every pass would re-run Qt's child handling.
                if (bg->parentWidget() != parent) addChildWidget(bg);
            }
            if (widget) {
                if (widget->parentWidget() != parent) addChildWidget(widget);
                // The widget is raised above its background, which may have been parented after
                // it.
                widget->raise();
                X += e;
            }
        }
        // Y advances by this row's own size; a span never moves later rows.
        Y += row_size(i);
    }
}

// The cell is looked up at click time, so current_cell follows the button's present cell. It is
// null when that cell belongs to another layout, and it is not cleared after on_click.
void layout::connect_click(QAbstractButton* button, std::function<void()> on_click) {
    if (!on_click) return;
    QObject::connect(button, &QAbstractButton::clicked, this, [this, button, on_click] {
        auto entry = widgets_in_cells.find(button);
        current_cell = entry != widgets_in_cells.end() && entry->second->layout == this ? entry->second : nullptr;
        on_click();
    });
}

// The holder has no parent here; adding it through add() parents it to this layout's widget.
QWidget* layout::holder_for(QLayout* nested) {
    auto* holder = new QWidget;
    holder->setLayout(nested);
    return holder;
}

}  // namespace kv::qt
