#pragma once
// The dark line edit; its border colour can be changed (for example to mark
// invalid input) and the style sheet rebuilt.

#include "kv/widgets/theme.h"

#include <QColor>
#include <QLineEdit>

namespace kv {

class lineedit : public QLineEdit {
    Q_OBJECT

public:
    explicit lineedit(const QString& text, QWidget* parent = nullptr);
    explicit lineedit(QWidget* parent = nullptr);

    void update_style();

    QColor border_color = theme::border;
};

}  // namespace kv
