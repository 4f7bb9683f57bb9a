/*
 * Paints through paint_function when one is set, otherwise as a plain QLabel with the tooltip
 * style sheet.
 */
#include "kv/widgets/label.h"

#include "kv/widgets/theme.h"

#include <QPainter>

namespace kv {

label::label(QWidget* parent) : QLabel(parent) {
    setStyleSheet(theme::tooltip());
}

void label::paintEvent(QPaintEvent* event) {
    if (!paint_function) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paint_function(painter);
}

}  // namespace kv
