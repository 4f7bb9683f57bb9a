#include "kv/widgets/qt_widget_fold.h"

#include "kv/widgets/qt_layout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <iostream>

namespace kv::qt {

namespace {

// The button's texts, in the class's own translation context; lupdate does not
// follow nested namespace definitions and would file tr() under the bare name.
QString fold_text() {
    return QCoreApplication::translate("kv::qt::widget_fold", "fold");
}
QString unfold_text() {
    return QCoreApplication::translate("kv::qt::widget_fold", "unfold");
}

int& row_height_entry(cell& c) {
    auto& heights = c.layout->row_heights;
    if (c.row >= int(heights.size())) heights.resize(c.row + 1, 0);
    return heights[c.row];
}

}  // namespace

widget_fold::widget_fold(QString title, QPushButton* button, double speed, int row_height)
    : QWidget(),
      main_layout(new kv::qt::layout(2)),
      title_row_height(row_height),
      title_layout(new kv::qt::layout(1)),
      content_layout(new kv::qt::layout(1)),
      speed(speed),
      fold_button(button) {
    if (!fold_button) {
        fold_button = new QPushButton(fold_text());
        own_button = true;
    }
    main_layout->add(
        fold_button, [this] { switch_state(); }, property::row_height = row_height);
    const int hint_width = fold_button->sizeHint().width();
    main_layout->column_widths[0] = hint_width != 0 ? hint_width - 20 : row_height;

    auto* title_holder = new QWidget();
    title_holder->setLayout(title_layout);
    main_layout->add(title_holder, 1, 0);
    if (!title.isEmpty()) title_layout->add(new QLabel(title));

    main_layout->add(content_layout, property::column_span = 2, property::height = 400, property::margin_top = 0);

    // Both fire once the caller has placed the fold, normally; they do the same.
    for (int i = 0; i < 2; ++i) QTimer::singleShot(0, this, [this] { hold_content_height(); });

    setLayout(main_layout);
    // Lay the grid out at once. Resizing the window by a pixel and back would
    // be two asynchronous requests under X11, which may cancel out or take a
    // maximised window out of that state.
    main_layout->relayout_now();
    repaint();
}

cell* widget_fold::own_cell() const {
    const auto found = kv::qt::layout::widgets_in_cells.find(const_cast<widget_fold*>(this));
    if (found == kv::qt::layout::widgets_in_cells.end() || !found->second->layout) return nullptr;
    return found->second;
}

void widget_fold::hold_content_height() {
    cell* mine = own_cell();
    if (!mine) return;
    const auto content = main_layout->cells.find({0, 1});
    if (content == main_layout->cells.end()) return;
    content->second.height = float(row_height_entry(*mine));
    main_layout->invalidate();
}

void widget_fold::switch_state() {
    is_folded_now = !is_folded_now;
    cell* mine = own_cell();
    int new_height = saved_row_height;
    if (is_folded_now) {
        if (mine) saved_row_height = row_height_entry(*mine);
        new_height = title_row_height;
    }
    if (own_button) fold_button->setText(is_folded_now ? unfold_text() : fold_text());
    if (mine)
        mine->resize_row(new_height, float(speed));
    else
        std::cerr << "kv::qt::widget_fold: not inside a kv::qt::layout, no row to fold" << std::endl;
    emit folded(!is_folded_now);
}

}  // namespace kv::qt
