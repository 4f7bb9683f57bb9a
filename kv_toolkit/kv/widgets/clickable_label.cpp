#include "kv/widgets/clickable_label.h"

#include <QMouseEvent>

namespace kv {

clickable_label::clickable_label(const QString& text, bool underline, QWidget* parent)
    : QLabel(text, parent), underline_on_hover(underline) {
    if (underline_on_hover) {
        setAttribute(Qt::WA_MouseTracking);
        setCursor(Qt::PointingHandCursor);
    }
    apply_style(false);
}

void clickable_label::apply_style(bool underline) {
    setStyleSheet(QString("QLabel { text-decoration: %1; }QToolTip { border:1px solid "
                          "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47); }")
                      .arg(underline ? "underline" : "none"));
}

void clickable_label::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
}

void clickable_label::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
}

void clickable_label::enterEvent(QEvent*) {
    if (underline_on_hover) apply_style(true);
}

void clickable_label::leaveEvent(QEvent*) {
    if (underline_on_hover) apply_style(false);
}

}  // namespace kv
