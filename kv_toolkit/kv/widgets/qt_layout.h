#pragma once
// The toolkit's grid layout. Widgets are added in reading order through a
// cursor, each in a cell with a property list (kv/widgets/qt_cell.h). Rows and
// columns are either fixed in pixels or share the rest of the parent widget;
// widgets' own size hints play no part.
//
//   auto* l = new kv::qt::layout(parent, 2);
//   l->add(label, kv::qt::property::column_width = 80);
//   l->add(edit, kv::qt::property::row_height = 20);
//   l->add(button, [] { kv::qt::layout::current_cell->resize_row(40); }, kv::qt::property::newline);

#include "kv/widgets/qt_cell.h"

#include <QAbstractButton>
#include <QLayout>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace kv::qt {

class layout : public QLayout {
    Q_OBJECT

public:
    // The cursor wraps after n columns (after n rows when column_major);
    // n = 0 never wraps.
    explicit layout(int n = 0, bool column_major = false);
    // Installs itself on the parent.
    explicit layout(QWidget* parent, int n = 0, bool column_major = false);
    ~layout() override;

    // Adds at the cursor.
    void add_(cell c);
    // Adds at a position; the cursor and the cell's row/column sizes and
    // newline are not used.
    void add_(cell c, unsigned column, unsigned row, bool no_recalc = false);

    // A widget with its properties (properties, property lists or pointer vectors).
    template <typename T, typename... P,
              typename = std::enable_if_t<std::is_base_of_v<QWidget, T> && (is_property_argument<P> && ...)>>
    T* add(T* widget, P&&... properties) {
        cell c(widget);
        c.apply_properties(property_list(std::forward<P>(properties)...));
        add_(std::move(c));
        return widget;
    }

    // A button whose click function runs with current_cell at the button's cell.
    template <typename T, typename F, typename... P,
              typename = std::enable_if_t<std::is_base_of_v<QAbstractButton, T> &&
                                          std::is_constructible_v<std::function<void()>, F> &&
                                          !is_property_argument<F> && (is_property_argument<P> && ...)>>
    T* add(T* button, F&& on_click, P&&... properties) {
        add(button, std::forward<P>(properties)...);
        connect_click(button, std::function<void()>(std::forward<F>(on_click)));
        return button;
    }

    // A nested layout, installed on a new plain widget that fills the cell.
    // Returns that widget.
    template <typename... P, typename = std::enable_if_t<(is_property_argument<P> && ...)>>
    QWidget* add(QLayout* nested, P&&... properties) {
        return add(holder_for(nested), std::forward<P>(properties)...);
    }

    // A widget at a position, without properties.
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<QWidget, T>>>
    T* add(T* widget, unsigned column, unsigned row) {
        add_(cell(widget), column, row);
        return widget;
    }

    // Fills every grid position: placeholders under spans, empty fillers in gaps.
    void recalc_spannings();

    // QLayout; the plain QLayout way of adding items is refused.
    void addItem(QLayoutItem*) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int) override { return nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect&) override;

    // Clears the repeat guard and lays out at once, without waiting for the
    // event loop; used when a row or column changes its size.
    void relayout_now();

    // Every widget added to a layout -> its cell inside that layout. Entries go
    // with their widget or their layout.
    static std::map<QWidget*, cell*> widgets_in_cells;
    // The cell of the button whose click function is running.
    static cell* current_cell;

    std::map<cell_position, cell> cells;
    std::vector<int> row_heights;
    std::vector<int> column_widths;
    cell_position last_position;
    cell_position cursor;
    int last_width = -1, last_height = -1;
    int repeat_count = 0;
    bool column_major = false;
    int n = 0;

private:
    bool taken(const cell_position& p) const;
    void advance_cursor();
    cell& store(cell c, const cell_position& p);
    void grow_to(const cell_position& p);
    void connect_click(QAbstractButton* button, std::function<void()> on_click);
    static QWidget* holder_for(QLayout* nested);
};

}  // namespace kv::qt
