#pragma once
// A cell of the grid layout: the widget it holds, how the widget sits in it,
// and the background widget placed behind it. Cells are described by lists
// of layout properties written next to the widget:
//
//   layout.add(button, kv::qt::property::row_height = 20, kv::qt::property::newline);
//
// A valued property written with "=" yields an entry that carries its values,
// so a list may be kept (kv::qt::property_list) and applied later.

#include "kv/property.h"

#include <QLayoutItem>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace kv::qt {

class layout;

namespace property {
extern kv::property_type<int, 4> margin;  // top, right, bottom, left
extern kv::property_type<int, 1> margin_top;
extern kv::property_type<int, 1> margin_bottom;
extern kv::property_type<int, 1> margin_left;
extern kv::property_type<int, 1> margin_right;
extern kv::property_type<int, 4> padding;  // top, right, bottom, left
extern kv::property_type<int, 1> padding_top;
extern kv::property_type<int, 1> padding_bottom;
extern kv::property_type<int, 1> padding_left;
extern kv::property_type<int, 1> padding_right;
extern kv::property_type<int, 1> width;
extern kv::property_type<int, 1> height;
extern kv::property_type<int, 2> size;  // width, height
extern kv::property_type<QString, 1> style_sheet;
extern kv::property_type<QString, 1> background_style_sheet;
extern kv::property_type<void, 1> background_disable;
extern kv::property_type<int, 1> row_height;
extern kv::property_type<int, 1> row_span;
extern kv::property_type<int, 1> column_span;
extern kv::property_type<int, 1> column_width;
extern kv::property_type<int, 1> cell_column_width;
extern kv::property_type<void, 1> hide;
extern kv::property_type<void, 1> disable;
extern kv::property_type<void, 1> newline;
extern kv::property_type<int, 1> offset_x;
extern kv::property_type<int, 1> offset_y;
extern kv::property_type<int, 2> offset;  // x, y
extern kv::property_type<void, 1> widget_size;
extern kv::property_type<void, 1> widget_size_as_cell_column_width;
}  // namespace property

// A list of layout properties that owns copies of its entries, values
// included. Built from properties, other lists, or the core's pointer
// vectors (whose entries are copied with the values they hold at that time).
class property_list {
public:
    property_list() = default;
    template <typename... A>
    explicit property_list(A&&... entries) {
        (append(std::forward<A>(entries)), ...);
    }

    void append(const kv::property& p) { entries_.push_back(p.clone()); }
    void append(const std::vector<kv::property*>& list) {
        for (kv::property* p : list) entries_.push_back(p->clone());
    }
    void append(const property_list& list) {
        entries_.insert(entries_.end(), list.entries_.begin(), list.entries_.end());
    }

    std::vector<kv::property*> pointers() const;

private:
    std::vector<std::shared_ptr<const kv::property>> entries_;
};

// True for what a property list may be built from.
template <typename A>
constexpr bool is_property_argument =
    std::is_base_of_v<kv::property, std::decay_t<A>> || std::is_same_v<std::decay_t<A>, std::vector<kv::property*>> ||
    std::is_same_v<std::decay_t<A>, property_list>;

struct cell_position {
    int column = 0;
    int row = 0;
};

// Row by row, then column by column.
inline bool operator<(const cell_position& a, const cell_position& b) {
    return (int64_t(a.row) << 32) + a.column < (int64_t(b.row) << 32) + b.column;
}
inline bool operator==(const cell_position& a, const cell_position& b) {
    return a.column == b.column && a.row == b.row;
}

class cell : public QLayoutItem {
public:
    explicit cell(QWidget* widget);
    cell();

    QWidget* background() const;

    void margin(float m);
    void padding(float p);

    // Set the height of the cell's row (width of its column) in its layout and
    // lay the layout out again at once. The float is not used.
    void resize_row(int height, float = 0);
    void resize_column(int width, float = 0);
    void resize_row_column(int width, int height, float = 0);

    void apply_properties(const std::vector<kv::property*>& list);
    void apply_properties(const property_list& list) { apply_properties(list.pointers()); }

    // The widget is held through a guard: a deleted widget leaves the cell empty.
    QWidget* widget() override { return widget_.data(); }
    QWidget* widget() const { return widget_.data(); }
    bool has_widget() const { return !widget_.isNull(); }

    // QLayoutItem answers; the layout places cells itself.
    QSize sizeHint() const override { return QSize(100, 100); }
    QSize minimumSize() const override { return QSize(100, 100); }
    QSize maximumSize() const override { return QSize(100, 100); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    void setGeometry(const QRect&) override {}
    QRect geometry() const override { return QRect(0, 0, 100, 100); }
    bool isEmpty() const override { return widget_.isNull() && !covered; }

    bool covered = false;
    float margin_left = -1, margin_right = -1, margin_top = -1, margin_bottom = -1;
    float padding_left = 0, padding_right = 0, padding_top = 0, padding_bottom = 0;
    float width = -1, height = -1;
    int row_span = 1, column_span = 1;
    int column_width = -1, row_height = -1;
    int cell_column_width = 0;
    int offset_x = 0, offset_y = 0;
    bool newline = false;
    int row = 0, column = 0;
    ::kv::qt::layout* layout = nullptr;

private:
    friend class ::kv::qt::layout;

    // Deletes the background widget with the last copy of the cell unless it
    // has been given a parent, which then owns it.
    struct background_owner {
        QPointer<QWidget> widget;
        ~background_owner();
    };

    QPointer<QWidget> widget_;
    std::shared_ptr<background_owner> background_;
};

}  // namespace kv::qt
