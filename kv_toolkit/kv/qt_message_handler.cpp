/*
 * Formats each Qt message with Qt's message pattern and puts its level in front. The line goes to
 * standard output, or to standard error for critical and fatal messages, under one shared lock,
 * and the plain text goes to the optional hook. The install call stores the context flag, which
 * every later message reads. A fatal message on the GUI thread then goes to the replaceable box
 * function, which shows nothing outside a widget application.
 */
#include "kv/qt_message_handler.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>

#include <iostream>
#include <mutex>

namespace kv {

std::function<void(const QString&)> log_message_hook;

std::function<void(const QString& title, const QString& text)> fatal_message_box = [](const QString& title,
                                                                                      const QString& text) {
    // A box needs a widget application; a console program only gets the line.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
};

namespace {

// Set by install_qt_message_handler and read by handle_message for each message.
bool with_context_flag = false;

// The lock of the two standard streams. Messages can still arrive while
// static objects are destroyed at exit; from then on the handler writes
// without it.
struct output_lock {
    std::mutex mutex;
    bool alive = true;
    ~output_lock() { alive = false; }
};
output_lock& lock_of_output() {
    // A function-local static is built on first use, so the lock exists for the very first
    // message; its destructor clears alive once static destruction reaches it.
    static output_lock lock;
    return lock;
}

const char* prefix_of(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return "Debug: ";
        case QtWarningMsg:
            return "Warning: ";
        case QtCriticalMsg:
            return "Critical: ";
        case QtFatalMsg:
            return "Fatal: ";
        case QtInfoMsg:
            return "Info: ";
    }
    // A level outside the five known ones yields null, and handle_message then drops the message.
    return nullptr;
}

bool on_gui_thread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Qt's PNG reader says this about many ordinary files; it tells the user nothing.
    if (message == QLatin1String("libpng warning: iCCP: known incorrect sRGB profile")) return;
    const char* prefix = prefix_of(type);
    if (!prefix) return;

    QByteArray line = qFormatLogMessage(type, context, message).toUtf8();
    // The location is appended only when the flag is set and both file and function are known.
    if (with_context_flag && context.file && context.function) {
        line += " (" + QByteArray(context.file) + ":" + QByteArray::number(context.line) + ", " +
                QByteArray(context.function) + ")";
    }
    // The hook gets the bare message with its prefix, without the pattern formatting or location
    // that the printed line carries.
    if (log_message_hook) log_message_hook(QString::fromLatin1(prefix) + message + "\n");

    std::ostream& stream = (type == QtCriticalMsg || type == QtFatalMsg) ? std::cerr : std::cout;
    auto write = [&] {
        stream << prefix;
        stream.write(line.constData(), line.size());
        stream << '\n';
        stream.flush();
    };
    output_lock& lock = lock_of_output();
    if (lock.alive) {
        std::lock_guard<std::mutex> guard(lock.mutex);
        write();
    } else {
        write();
    }

    // Runs after the line has been flushed, so the text is out even if the box blocks.
    if (type == QtFatalMsg && on_gui_thread() && fatal_message_box) {
        fatal_message_box(QObject::tr("Fatal error"),
                          QObject::tr("%1 encountered a fatal error and must be terminated:\n%2")
                              .arg(QGuiApplication::applicationDisplayName(), message));
    }
}

}  // namespace

void install_qt_message_handler(bool install, bool with_context) {
    with_context_flag = with_context;
    qInstallMessageHandler(install ? handle_message : nullptr);
}

void install_qsettings_global_redirect() {}

}  // namespace kv
