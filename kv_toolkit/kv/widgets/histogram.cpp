/*
 * Paints the histogram's frame, centre line and level marks, then hands the frame to
 * curve_function for the curve.
 */
#include "kv/widgets/histogram.h"

#include "kv/widgets/theme.h"

#include <QPainter>

namespace kv {

histogram::histogram(QWidget* parent) : QWidget(parent) {}

void histogram::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    const int W = width(), H = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 20, 20), 1));
    painter.setBrush(QColor(theme::field));
    const QRect frame(QPoint(5, 0), QPoint(W - 11, H - 6));
    painter.drawRect(frame);

    painter.setPen(QColor(156, 156, 156, 128));
    const int y = (H - 5) / 2;
    painter.drawLine(6, y, W - 11, y);

    painter.setPen(QColor(102, 102, 102, 128));
    // Marks sit at 128/256, 16/256 and 235/256 of the inner width W-15; with W = 271 they fall at
    // x = 133, 21 and 240.
    for (const int x : {5 + (W - 15) / 2, 5 + (W - 15) / 16, 5 + (W - 15) * 235 / 256})
        painter.drawLine(x, 1, x, H - 6);

    if (curve_function) curve_function(painter, frame);
}

}  // namespace kv
