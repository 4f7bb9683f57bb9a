/*
 * Builds a plain-text report from Qt's system information, compiler macros, the application's name
 * and version, the compile time and git_version's formatted text. install binds Ctrl+Shift+G
 * application-wide so that it shows that text in a message box. The extra map is captured by
 * value, so it lives as long as the connection does.
 */
#include "kv/widgets/application_information_box.h"

#include "kv/git_version.h"
#include "kv/widgets/message_box.h"

#include <QCoreApplication>
#include <QShortcut>
#include <QSysInfo>
#include <QWidget>

namespace kv {

namespace {

QString compiler() {
#if defined(__clang__)
    return QString("Compiler: Clang %1.%2.%3").arg(__clang_major__).arg(__clang_minor__).arg(__clang_patchlevel__);
#elif defined(__GNUC__)
    return QString("Compiler: GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#else
    return QString("Compiler: unknown");
#endif
}

}  // namespace

QString application_information_box::text(const QMap<QString, QString>& extra) {
    QString t;
    t += "OS: " + QSysInfo::prettyProductName() + "\n";
    t += "ABI: " + QSysInfo::buildAbi() + "\n";
    t += compiler() + "\n";
    t += "\n";
    t += "Application: " + QCoreApplication::applicationName() + "\n";
    t += "Version: " + QCoreApplication::applicationVersion() + "\n";
    // __DATE__ and __TIME__ give the time this file was compiled.
    t += "Build: " + QString(__DATE__ " " __TIME__) + "\n";
    t += "\n";
    t += QString::fromStdString(git_version::versions_formatted());
    if (!extra.isEmpty()) {
        t += "\n";
        // QMap iterates in key order, which is why extra appears sorted by key; two tabs separate
        // each key from its value.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) t += it.key() + ":\t\t" + it.value() + "\n";
    }
    return t;
}

QShortcut* application_information_box::install(QWidget* widget, QMap<QString, QString> extra) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_G), widget);
    // ApplicationShortcut makes the key fire in whichever window of the program is active, not
    // only in widget's.
    shortcut->setContext(Qt::ApplicationShortcut);
    // Using widget as the context object drops the connection when widget is destroyed. The text
    // is rebuilt on each activation.
    QObject::connect(shortcut, &QShortcut::activated, widget, [widget, extra] {
        message_box::information(widget, "Application Information", text(extra), QMessageBox::Ok);
    });
    return shortcut;
}

}  // namespace kv
