#pragma once
// A framed section of a window: the content sits inside a 3-pixel border
// image; a topless panel has no top border and its content starts at the top.

#include <QWidget>

class QLayout;

namespace kv {

class panel : public QWidget {
    Q_OBJECT

public:
    panel(QLayout* content, bool topless = false, QWidget* parent = nullptr);
    panel(QWidget* content, bool topless = false, QWidget* parent = nullptr);

    void init(QWidget* content, bool topless);
};

}  // namespace kv
