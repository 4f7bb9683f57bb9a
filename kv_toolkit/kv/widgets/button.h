#pragma once
// Plain push buttons of the toolkit: kv::button flashes a light frame for a
// moment after each click (colour swatches), kv::button_html shows HTML as its
// face, kv::button_custom leaves the whole face to its owner.

#include <QPushButton>
#include <QRect>

#include <functional>

class QDropEvent;

namespace kv {

class button : public QPushButton {
    Q_OBJECT

public:
    explicit button(const QString& text, QWidget* parent = nullptr);
    // The frame is drawn just inside the given rectangle; an invalid one makes
    // the style sheet carry the highlight instead.
    button(QWidget* parent, QRect highlight);

    // Merges "key:value;" declarations into the style sheet: a key already in
    // the sheet has its first occurrence replaced, a new key is appended. When
    // a declaration is found exactly as given, nothing of the list is applied.
    void merge_style(QString declarations);

    bool highlighted = false;
    QRect highlight_rect;

public slots:
    void deaktivate_highlight();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class button_html : public button {
    Q_OBJECT

public:
    explicit button_html(const QString& html, QWidget* parent = nullptr);
    explicit button_html(QWidget* parent = nullptr);
};

class button_custom : public QPushButton {
    Q_OBJECT

public:
    explicit button_custom(QWidget* parent = nullptr);

    std::function<void(QPainter&)> custom_paint;
    std::function<void(QDropEvent*)> drop_function;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace kv
