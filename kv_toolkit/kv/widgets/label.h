#pragma once
// A label whose painting an owner can take over (the about box's logo).

#include <QLabel>

#include <functional>

class QPainter;

namespace kv {

class label : public QLabel {
    Q_OBJECT

public:
    explicit label(QWidget* parent = nullptr);

    // When set, paints the label instead of QLabel.
    std::function<void(QPainter&)> paint_function;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv
