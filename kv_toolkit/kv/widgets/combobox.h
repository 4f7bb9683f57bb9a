#pragma once
// The dark combobox (optionally deaf to the wheel) and a line edit for
// editable comboboxes that selects its whole text when entered.

#include <QComboBox>
#include <QLineEdit>

namespace kv {

class combobox : public QComboBox {
    Q_OBJECT

public:
    explicit combobox(bool wheel_lock = false, QWidget* parent = nullptr);

    bool wheel_lock;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

class combobox_lineedit : public QLineEdit {
    Q_OBJECT

public:
    explicit combobox_lineedit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace kv
