#pragma once
// The frame of the histogram with its centre line and the level marks at
// 16, 128 and 235 of 256; the owner draws the curve into the frame.

#include <QWidget>

#include <functional>

namespace kv {

class histogram : public QWidget {
    Q_OBJECT

public:
    explicit histogram(QWidget* parent = nullptr);

    // Called with the frame rectangle after the frame and lines are drawn.
    std::function<void(QPainter&, QRect)> curve_function;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv
