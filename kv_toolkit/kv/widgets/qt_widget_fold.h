#pragma once
// A fold section built on the grid layout: a push button reading "fold" or
// "unfold" sets the height of the grid row that holds the section. Place it
// into a cell of a kv::qt::layout and fill content_layout. Folding shrinks the
// row to the title row's height at once; the content keeps the section's open
// height and is cut off, not squeezed. GUI thread only.
//
// Outside a kv::qt::layout there is no row to change: a click still switches
// the state and the button text and emits folded, and says so on standard error.

#include <QWidget>

class QPushButton;

namespace kv::qt {

class cell;
class layout;

class widget_fold : public QWidget {
    Q_OBJECT

public:
    // With a null button the fold makes one, and only then does the button's
    // text follow the state. speed is handed to the row resize, which does not
    // use it.
    widget_fold(QString title, QPushButton* button = nullptr, double speed = 1.0, int row_height = 25);

    // Two columns: the button and the title, then the content across both.
    kv::qt::layout* main_layout;
    bool own_button = false;
    bool is_folded_now = false;
    // The section's row height while folded.
    int title_row_height;
    // The section's row height before the last folding.
    int saved_row_height = 25;
    kv::qt::layout* title_layout;
    kv::qt::layout* content_layout;
    double speed;
    QPushButton* fold_button;

signals:
    // True when the section is now open.
    void folded(bool open);

private:
    void switch_state();
    // Keeps the content at the height of the section's open row.
    void hold_content_height();
    // The cell that holds this fold in its layout, or null.
    cell* own_cell() const;
};

}  // namespace kv::qt
