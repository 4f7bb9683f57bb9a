#pragma once
// The toolkit's main window: a QMainWindow with meta-object support of its
// own, the base of the program's window.

#include <QMainWindow>

namespace kv {

class main_window : public QMainWindow {
    Q_OBJECT

public:
    explicit main_window(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};

}  // namespace kv
