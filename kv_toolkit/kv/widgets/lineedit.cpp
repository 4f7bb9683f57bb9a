#include "kv/widgets/lineedit.h"

namespace kv {

lineedit::lineedit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setAttribute(Qt::WA_MacShowFocusRect, false);
    update_style();
}

lineedit::lineedit(QWidget* parent) : lineedit(QString(), parent) {}

void lineedit::update_style() {
    const QString rgb = QString("%1,%2,%3").arg(border_color.red()).arg(border_color.green()).arg(border_color.blue());
    setStyleSheet(QString("kv--lineedit{    background:rgb(38,38,38);    color:rgb(198,213,210);    border: 1px solid "
                          "rgb(%1);    selection-background-color:rgb(198,213,210);    selection-color: "
                          "#000;}kv--lineedit:disabled{    border: 1px solid rgb(75,75,75);    background: "
                          "rgb(47,47,47);    color: "
                          "rgb(100,100,100);}QToolTip{border:1px solid "
                          "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}")
                      .arg(rgb));
}

}  // namespace kv
