/*
 * Push buttons that flash a highlight for 200 ms after each release, either as a style-sheet
 * border or as a frame painted inside highlight_rect. There is also a variant whose face is
 * rendered HTML and a variant painted only by a callback. A release sets highlighted, and a
 * single-shot timer later calls deaktivate_highlight to clear it; paintEvent reads highlighted to
 * draw the frame.
 */
#include "kv/widgets/button.h"

#include "kv/widgets/theme.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QTimer>

namespace kv {

namespace {
// A 2px margin with no border here, and a 0px margin with a 2px border in highlight_style, give
// the same outer size, so the button does not shift when the two swap.
const char* const rest_style = "border:none;margin:2px 2px 2px 2px;";
const QString& highlight_style() {
    static const QString style = theme::sheet("margin:0px 0px 0px 0px;border:2px solid @highlight;");
    return style;
}
}  // namespace

button::button(const QString& text, QWidget* parent) : QPushButton(text, parent), highlight_rect() {
    merge_style(rest_style);
    setFocusPolicy(Qt::NoFocus);
}

// With button_html's QRect((0,0),(-1,-1)), the adjustment gives left and top 4 and right and
// bottom 0. That rectangle is still invalid, so the sheet carries the highlight.
button::button(QWidget* parent, QRect highlight) : button(QString(), parent) {
    highlight_rect = highlight.adjusted(4, 4, 1, 1);
}

void button::merge_style(QString declarations) {
    if (declarations.isEmpty()) return;
    if (!declarations.endsWith(';')) declarations += ';';
    QString sheet = styleSheet();
    int start = 0;
    // A ';' was appended above, so end is never -1. Keys keep their colon: merging "margin:0px
    // ...;border:2px ...;" into "border:none;margin:2px ...;" replaces both declarations in place.
    while (start < declarations.size()) {
        const int end = declarations.indexOf(';', start);
        const QString declaration = declarations.mid(start, end - start + 1);
        start = end + 1;
        const int colon = declaration.indexOf(':');
        const QString key = colon < 0 ? declaration : declaration.left(colon + 1);
        const int at = sheet.indexOf(key);
        if (at < 0) {
            sheet += declaration;
            continue;
        }
        const int semicolon = sheet.indexOf(';', at);
        const int length = semicolon < 0 ? sheet.size() - at : semicolon - at + 1;
        if (sheet.midRef(at, length) == declaration) return;
        sheet.replace(at, length, declaration);
    }
    setStyleSheet(sheet);
}

void button::deaktivate_highlight() {
    if (!highlight_rect.isValid()) merge_style(rest_style);
    highlighted = false;
    update();
}

void button::mouseReleaseEvent(QMouseEvent*) {
    if (!highlight_rect.isValid()) merge_style(highlight_style());
    // Each release starts its own timer, so a second click within 200 ms is followed by two
    // resets.
    QTimer::singleShot(200, this, &button::deaktivate_highlight);
    highlighted = true;
    // The standard release handling does not run; it would also have ended
    // the pressed state, which would otherwise stay on.
    setDown(false);
    update();
    // clicked always carries false, and toggled is emitted on every release, because this handler
    // never changes the checked state.
    emit clicked(false);
    emit released();
    emit toggled(isChecked());
}

void button::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!highlight_rect.isValid() || !highlighted) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(theme::highlight), 2));
    painter.drawRect(highlight_rect);
}

button_html::button_html(const QString& html, QWidget* parent) : button(parent, QRect(QPoint(0, 0), QPoint(-1, -1))) {
    QTextDocument document;
    document.setHtml(html);
    const QSizeF size = document.size();
    // A zero-sized document gives a null pixmap, which cannot be painted on, and the icon stays
    // empty.
    QPixmap face(int(size.width()), int(size.height()));
    face.fill(Qt::transparent);
    if (!face.isNull()) {
        QPainter painter(&face);
        document.drawContents(&painter, QRectF(face.rect()));
    }
    setIcon(QIcon(face));
    setIconSize(face.size());
}

button_html::button_html(QWidget* parent) : button_html(QString(), parent) {}

button_custom::button_custom(QWidget* parent) : QPushButton(parent) {}

// Without custom_paint nothing is drawn at all, not even the standard button face.
void button_custom::paintEvent(QPaintEvent*) {
    if (!custom_paint) return;
    QPainter painter(this);
    custom_paint(painter);
}

void button_custom::dragEnterEvent(QDragEnterEvent* event) {
    event->acceptProposedAction();
}

void button_custom::dropEvent(QDropEvent* event) {
    if (drop_function)
        drop_function(event);
    else
        QPushButton::dropEvent(event);
}

}  // namespace kv
