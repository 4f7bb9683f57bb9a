/*
 * combobox gives a QComboBox the dark style sheet and emits clicked after each mouse release. With
 * wheel_lock it drops wheel events. combobox_lineedit selects all of its text each time it gains
 * focus.
 */
#include "kv/widgets/combobox.h"

#include "kv/widgets/gui_resources.h"
#include "kv/widgets/theme.h"

#include <QTimer>
#include <QWheelEvent>

namespace kv {

combobox::combobox(bool lock, QWidget* parent) : QComboBox(parent), wheel_lock(lock) {
    // Runs before the sheet is set, since the sheet names the arrow image among the gui resources.
    kv::init_gui_resources();
    setStyleSheet(theme::sheet(
        "QComboBox{padding-left:0.2em;margin-top:0px;margin-bottom:0px;outline:0px;selection-background-color:rgb(200,"
        "210,200);font-size:12px;background-color:@field;border: 1px solid "
        "@border;selection-color:#000;}QComboBox "
        "QAbstractItemView{margin-top:0px;margin-bottom:0px;outline:0px;selection-background-color:rgb(200,210,200);"
        "background-color:@field;border: 1px solid "
        "@border;selection-color:#000;color:@text;}QComboBox "
        "QAbstractItemView::item{padding-left:0.5em;}QComboBox::drop-down{outline:0px;selection-background-color:rgb("
        "200,210,200);border-width:0px;border-left:1px solid "
        "@border;}QComboBox::down-arrow{image:url(:/gui/combobox/arrow.png);width:20;}@tooltip@list_scroll_bar"));
}

void combobox::mouseReleaseEvent(QMouseEvent* event) {
    QComboBox::mouseReleaseEvent(event);
    // Emitted after the base release handling, on every release.
    emit clicked();
}

void combobox::wheelEvent(QWheelEvent* event) {
    // A locked combobox skips the base handler, so the wheel never changes its current item.
    if (wheel_lock) return;
    QComboBox::wheelEvent(event);
}

combobox_lineedit::combobox_lineedit(QWidget* parent) : QLineEdit(parent) {}

void combobox_lineedit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After Qt has placed the cursor for the click that brought the focus.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

}  // namespace kv
