/*
 * Reports a failed image allocation of a given width and height in one of three ways: an installed
 * handler, a line on standard error when there is no QApplication, or a critical message box. The
 * handler slot is guarded by one mutex. The box is shown at once on the GUI thread and is queued
 * to it from other threads.
 */
#include "kv/out_of_memory.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <iostream>
#include <mutex>

namespace kv {

namespace {
std::mutex g_handler_mutex;
std::function<void(int, int)>& handler() {
    static std::function<void(int, int)> h;
    return h;
}

void show_box(int width, int height) {
    QMessageBox::critical(nullptr, QObject::tr("Out Of Memory while creating an image."),
                          QObject::tr("There seems to be not enough usable memory.\n"
                                      "You can work with smaller images or use a 64-bit version of this "
                                      "program to avoid this problem. %1 %2")
                              .arg(width)
                              .arg(height),
                          QMessageBox::Ok, QMessageBox::Ok);
}
}  // namespace

void set_out_of_memory_handler(std::function<void(int, int)> h) {
    std::lock_guard<std::mutex> guard(g_handler_mutex);
    handler() = std::move(h);
}

void show_out_of_memory_message(int width, int height) {
    {
        std::lock_guard<std::mutex> guard(g_handler_mutex);
        // The handler runs while the mutex is held, so it must not call set_out_of_memory_handler,
        // because that would block on the same mutex.
        if (handler()) {
            handler()(width, height);
            return;
        }
    }
    // Null when there is no application or only a QCoreApplication, since no box can be shown
    // then.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        std::cerr << "Out Of Memory while creating an image. " << width << " " << height << std::endl;
        return;
    }
    if (QThread::currentThread() == app->thread())
        show_box(width, height);
    else
        QMetaObject::invokeMethod(
            app, [width, height] { show_box(width, height); }, Qt::QueuedConnection);
}

}  // namespace kv
