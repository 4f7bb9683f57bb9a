#pragma once
// The program's application object: a QApplication that, after its own
// handling, hands every event it receives to the main window while that
// window exists and is visible, so that the operating system's file-open
// request reaches the window. GUI thread only.

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace kv {

template <typename Window>
class application : public QApplication {
public:
    application(int& argc, char** argv) : QApplication(argc, argv) {}
    // Lets the window go without deleting it: main owns the window.
    ~application() override { window.clear(); }

    bool event(QEvent* e) override { return hand_on(window.data(), e, QApplication::event(e)); }

    // What the application answers for an event it handled with the result
    // handled: the window's answer while the window is there and visible.
    static bool hand_on(Window* w, QEvent* e, bool handled) {
        // A deferred delete addressed to the application must never delete
        // the window it is handed to.
        if (e->type() == QEvent::DeferredDelete) return handled;
        if (w && w->isVisible()) return w->event(e);
        return handled;
    }

    QPointer<Window> window;
};

}  // namespace kv
