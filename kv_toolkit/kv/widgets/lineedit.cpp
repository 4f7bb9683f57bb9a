/*
 * A dark QLineEdit whose style sheet is rebuilt from border_color by update_style.
 */
#include "kv/widgets/lineedit.h"

#include "kv/widgets/theme.h"

namespace kv {

lineedit::lineedit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setAttribute(Qt::WA_MacShowFocusRect, false);
    update_style();
}

lineedit::lineedit(QWidget* parent) : lineedit(QString(), parent) {}

void lineedit::update_style() {
    // border_color goes in as "r,g,b" for %1, so its alpha is dropped. A disabled edit keeps a
    // fixed grey border whatever the colour. Call this again after changing border_color.
    const QString rgb = QString("%1,%2,%3").arg(border_color.red()).arg(border_color.green()).arg(border_color.blue());
    setStyleSheet(theme::sheet("kv--lineedit{    background:rgb(38,38,38);    color:@text;    border: 1px solid "
                               "rgb(%1);    selection-background-color:@text;    selection-color: "
                               "#000;}kv--lineedit:disabled{    border: 1px solid rgb(75,75,75);    background: "
                               "@window;    color: "
                               "rgb(100,100,100);}@tooltip")
                      .arg(rgb));
}

}  // namespace kv
