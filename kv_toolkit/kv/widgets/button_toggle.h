#pragma once
// Toggle buttons that form groups (at most one checked, optionally at least
// one), a switch drawn from two images, and a combobox that acts as a button.

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kv {

class button_toggle : public QPushButton {
    Q_OBJECT

public:
    // A checkable button; with group_of it joins that button's group, else it
    // starts a group of its own. A change of its checked state by the user
    // runs group_integrity_check.
    explicit button_toggle(const QString& text, QWidget* parent = nullptr, button_toggle* group_of = nullptr);
    ~button_toggle() override;

    // Checking one member unchecks the others; with keep_one the last checked
    // member cannot be unchecked.
    void setChecked(bool checked);

    std::shared_ptr<std::vector<button_toggle*>> group;
    bool keep_one = false;
    QRect frame_rect;
    bool frame_on = false;
    bool frame_follows_checked = true;

public slots:
    void group_integrity_check(bool);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool other_checked() const;
    void uncheck_others();
};

class button_toggle_switch : public button_toggle {
    Q_OBJECT

public:
    // off_image and on_image are image URLs such as ":/gui/button/switch_off.png".
    button_toggle_switch(const QString& off_image, const QString& on_image, QWidget* parent = nullptr);

    QString off_image;
    QString on_image;
    bool toggle_on_press = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString sheet() const;
};

class button_combobox : public QComboBox {
    Q_OBJECT

public:
    explicit button_combobox(QWidget* parent = nullptr);

    std::function<void(QPainter&)> custom_paint;
    bool skip_popup = false;
    // Shown below the combobox in place of the list.
    QWidget popup_widget;

    void showPopup() override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv
