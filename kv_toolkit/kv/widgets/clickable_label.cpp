/*
 * The label emits clicked on each left press. With underline_on_hover it swaps its style sheet
 * between underlined and plain text as the mouse enters and leaves.
 */
#include "kv/widgets/clickable_label.h"

#include "kv/widgets/theme.h"

#include <QMouseEvent>

namespace kv {

clickable_label::clickable_label(const QString& text, bool underline, QWidget* parent)
    : QLabel(text, parent), underline_on_hover(underline) {
    if (underline_on_hover) {
        // Mouse tracking and the pointing cursor are set only for hover-underlined labels.
        setAttribute(Qt::WA_MouseTracking);
        setCursor(Qt::PointingHandCursor);
    }
    // Every label starts with the plain sheet, which also carries the tooltip look.
    apply_style(false);
}

void clickable_label::apply_style(bool underline) {
    setStyleSheet(theme::sheet("QLabel { text-decoration: %1; }QToolTip { border:1px solid "
                               "@border;background-image:none;background-color:@window; }")
                      .arg(underline ? "underline" : "none"));
}

void clickable_label::mousePressEvent(QMouseEvent* event) {
    // A press, not a release, emits clicked; other buttons do nothing.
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
