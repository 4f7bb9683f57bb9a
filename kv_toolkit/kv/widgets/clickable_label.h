#pragma once
// A label that reports left presses as clicks, optionally underlined while
// the mouse is over it (links in the about and settings dialogs).

#include <QLabel>

namespace kv {

class clickable_label : public QLabel {
    Q_OBJECT

public:
    explicit clickable_label(const QString& text, bool underline_on_hover = false, QWidget* parent = nullptr);

    void apply_style(bool underline);

    bool underline_on_hover;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace kv
