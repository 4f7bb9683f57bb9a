#include "kv/widgets/label.h"

#include <QPainter>

namespace kv {

label::label(QWidget* parent) : QLabel(parent) {
    setStyleSheet("QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}");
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
