/*
 * Defines the property tags a cell can be given and applies them. Each tag is a global
 * property_type whose template arguments give the value type and count. apply_properties matches
 * each entry by id against these globals, then either stores the value in the cell's fields or
 * applies it to the widget and background at once, so later entries overwrite earlier ones. The
 * resize methods record a row height or column width in the cell's layout and relayout only when
 * the value changes. Each cell creates its background widget, and copies of a cell share it
 * through background_owner.
 */
#include "kv/widgets/qt_cell.h"

#include "kv/widgets/qt_layout.h"
#include "kv/widgets/qt_stylesheet.h"

namespace kv::qt {

namespace property {
// margin and padding carry four values in top, right, bottom, left order, as apply_properties
// reads them.
kv::property_type<int, 4> margin;
kv::property_type<int, 1> margin_top;
kv::property_type<int, 1> margin_bottom;
kv::property_type<int, 1> margin_left;
kv::property_type<int, 1> margin_right;
kv::property_type<int, 4> padding;
kv::property_type<int, 1> padding_top;
kv::property_type<int, 1> padding_bottom;
kv::property_type<int, 1> padding_left;
kv::property_type<int, 1> padding_right;
kv::property_type<int, 1> width;
kv::property_type<int, 1> height;
// size and offset carry two values: width then height, or x then y.
kv::property_type<int, 2> size;
kv::property_type<QString, 1> style_sheet;
kv::property_type<QString, 1> background_style_sheet;
// void tags carry no value; their presence alone has the effect.
kv::property_type<void, 1> background_disable;
kv::property_type<int, 1> row_height;
kv::property_type<int, 1> row_span;
kv::property_type<int, 1> column_span;
kv::property_type<int, 1> column_width;
kv::property_type<int, 1> cell_column_width;
kv::property_type<void, 1> hide;
kv::property_type<void, 1> disable;
kv::property_type<void, 1> newline;
kv::property_type<int, 1> offset_x;
kv::property_type<int, 1> offset_y;
kv::property_type<int, 2> offset;
kv::property_type<void, 1> widget_size;
kv::property_type<void, 1> widget_size_as_cell_column_width;
}  // namespace property

// The pointers refer to entries still owned by entries_, so they are valid only while this list
// keeps them.
std::vector<kv::property*> property_list::pointers() const {
    std::vector<kv::property*> out;
    out.reserve(entries_.size());
    // The entries are only read through these pointers.
    for (const auto& p : entries_) out.push_back(const_cast<kv::property*>(p.get()));
    return out;
}

cell::background_owner::~background_owner() {
    // The background is deleted here only while it has no parent; a parented background belongs to
    // its parent.
    if (widget && !widget->parent()) delete widget.data();
}

cell::cell(QWidget* widget) : widget_(widget), background_(std::make_shared<background_owner>()) {
    // Every cell, even one without a widget, gets a fresh parentless background widget.
    background_->widget = new QWidget;
}

cell::cell() : cell(nullptr) {}

QWidget* cell::background() const {
    return background_ ? background_->widget.data() : nullptr;
}

void cell::margin(float m) {
    margin_left = margin_right = margin_top = margin_bottom = m;
}

void cell::padding(float p) {
    padding_left = padding_right = padding_top = padding_bottom = p;
}

namespace {

// Casts to the exact type of the tag passed in; the tag argument only picks T and N, so the caller
// must have matched the id first.
template <typename T, int N>
const kv::property_type<T, N>& as(const kv::property* p, const kv::property_type<T, N>&) {
    return *static_cast<const kv::property_type<T, N>*>(p);
}

}  // namespace

void cell::apply_properties(const std::vector<kv::property*>& list) {
    namespace p = ::kv::qt::property;
    QWidget* w = widget();
    QWidget* bg = background();
    // The loop runs over a copy of the list.
    for (kv::property* entry : std::vector<kv::property*>(list)) {
        const int id = entry->id();
        // An id matching no tag falls through the chain and is ignored.
        if (id == p::margin.id()) {
            const auto& v = as(entry, p::margin).values;
            // The CSS order: values {1,2,3,4} give top 1, right 2, bottom 3 and left 4.
            margin_top = v[0], margin_right = v[1], margin_bottom = v[2], margin_left = v[3];
        } else if (id == p::margin_top.id()) {
            margin_top = as(entry, p::margin_top).value();
        } else if (id == p::margin_bottom.id()) {
            margin_bottom = as(entry, p::margin_bottom).value();
        } else if (id == p::margin_left.id()) {
            margin_left = as(entry, p::margin_left).value();
        } else if (id == p::margin_right.id()) {
            margin_right = as(entry, p::margin_right).value();
        } else if (id == p::padding.id()) {
            const auto& v = as(entry, p::padding).values;
            padding_top = v[0], padding_right = v[1], padding_bottom = v[2], padding_left = v[3];
        } else if (id == p::padding_top.id()) {
            padding_top = as(entry, p::padding_top).value();
        } else if (id == p::padding_bottom.id()) {
            padding_bottom = as(entry, p::padding_bottom).value();
        } else if (id == p::padding_left.id()) {
            padding_left = as(entry, p::padding_left).value();
        } else if (id == p::padding_right.id()) {
            padding_right = as(entry, p::padding_right).value();
        } else if (id == p::width.id()) {
            width = as(entry, p::width).value();
        } else if (id == p::height.id()) {
            height = as(entry, p::height).value();
        } else if (id == p::size.id()) {
            const auto& v = as(entry, p::size).values;
            width = v[0], height = v[1];
            // size also fixes the widget's size, while width and height alone only record numbers
            // in the cell.
            if (w) w->setFixedSize(v[0], v[1]);
        } else if (id == p::style_sheet.id()) {
            if (w) stylesheet::merge(w, as(entry, p::style_sheet).value());
        } else if (id == p::background_style_sheet.id()) {
            // The text is appended, so a later rule for the same CSS property overrides one added
            // earlier.
            if (bg) bg->setStyleSheet(bg->styleSheet() + as(entry, p::background_style_sheet).value());
        } else if (id == p::background_disable.id()) {
            if (bg) bg->setStyleSheet(bg->styleSheet() + "background-color:none;background-image:none;");
        } else if (id == p::row_height.id()) {
            row_height = as(entry, p::row_height).value();
        } else if (id == p::row_span.id()) {
            row_span = as(entry, p::row_span).value();
        } else if (id == p::column_span.id()) {
            column_span = as(entry, p::column_span).value();
        } else if (id == p::column_width.id()) {
            column_width = as(entry, p::column_width).value();
        } else if (id == p::cell_column_width.id()) {
            cell_column_width = as(entry, p::cell_column_width).value();
        } else if (id == p::hide.id()) {
            if (w) w->hide();
        } else if (id == p::disable.id()) {
            if (w) w->setEnabled(false);
        } else if (id == p::newline.id()) {
            newline = true;
        } else if (id == p::offset_x.id()) {
            offset_x = as(entry, p::offset_x).value();
        } else if (id == p::offset_y.id()) {
            offset_y = as(entry, p::offset_y).value();
        } else if (id == p::offset.id()) {
            const auto& v = as(entry, p::offset).values;
            offset_x = v[0], offset_y = v[1];
        } else if (id == p::widget_size.id()) {
            // Copies the widget's size as it is at this moment, so it belongs after anything in
            // the same list that resizes the widget, such as size.
            if (w) width = w->width(), height = w->height();
        } else if (id == p::widget_size_as_cell_column_width.id()) {
            if (w) width = w->width(), height = w->height(), cell_column_width = w->width();
        }
    }
}

void cell::resize_row(int h, float) {
    if (!layout) return;
    auto& heights = layout->row_heights;
    // The layout's list grows with zeros up to this row, so row 5 in an empty list gives six
    // entries, five of them 0.
    if (row >= int(heights.size())) heights.resize(row + 1, 0);
    // An unchanged height returns before any relayout or repaint.
    if (heights[row] == h) return;
    heights[row] = h;
    layout->relayout_now();
    // Only row changes repaint the whole window at once; column changes only relayout.
    if (QWidget* parent = layout->parentWidget()) parent->window()->repaint();
}

void cell::resize_column(int w, float) {
    if (!layout) return;
    auto& widths = layout->column_widths;
    if (column >= int(widths.size())) widths.resize(column + 1, 0);
    if (widths[column] == w) return;
    widths[column] = w;
    layout->relayout_now();
}

void cell::resize_row_column(int w, int h, float) {
    if (!layout) return;
    auto& widths = layout->column_widths;
    auto& heights = layout->row_heights;
    if (column >= int(widths.size())) widths.resize(column + 1, 0);
    if (row >= int(heights.size())) heights.resize(row + 1, 0);
    // One relayout covers both values, and it happens only when at least one of them differs.
    if (widths[column] == w && heights[row] == h) return;
    widths[column] = w;
    heights[row] = h;
    layout->relayout_now();
}

}  // namespace kv::qt
