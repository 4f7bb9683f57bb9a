/*
 * Turns a help page template into a page in the browser. help_page_path picks the language file or
 * falls back to English. open_help reads that file, cuts it at the first NUL byte, rewrites the
 * key names for the native keyboard, writes the result atomically to the cache folder and asks the
 * desktop to open the written copy.
 */
#include "kv/widgets/open_help.h"

#include "kv/atomic_file.h"
#include "kv/widgets/language.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace kv {

QString rewrite_help_keys(QString text, help_keyboard keyboard) {
    // In this order: the command key first, so that a Control key written
    // "CtXrl" is not turned into Cmd after becoming Ctrl.
    static const char* const mac[][2] = {{"Ctrl", "Cmd"}, {"Strg", "Cmd"}, {"StXrg", "Ctrl"}, {"CtXrl", "Ctrl"}};
    static const char* const other[][2] = {{"StXrg", "Strg"}, {"CtXrl", "Ctrl"}};
    // On the Mac "Strg+S" becomes "Cmd+S" and "CtXrl+C" becomes "Ctrl+C". Elsewhere "Strg" and
    // "Ctrl" stay as they are, and only the marked forms lose their X.
    if (keyboard == help_keyboard::mac) {
        for (const auto& r : mac) text.replace(QLatin1String(r[0]), QLatin1String(r[1]), Qt::CaseSensitive);
    } else {
        for (const auto& r : other) text.replace(QLatin1String(r[0]), QLatin1String(r[1]), Qt::CaseSensitive);
    }
    return text;
}

help_keyboard native_help_keyboard() {
#ifdef Q_OS_MACOS
    return help_keyboard::mac;
#else
    return help_keyboard::other;
#endif
}

QString help_page_path(const QString& page_template, const QString& suffix, QString* used_suffix) {
    QString taken = suffix;
    // English is taken without checking that its file exists; a missing English page shows up when
    // open_help fails to open it.
    if (!QFile::exists(page_template.arg(taken))) taken = "en";
    if (used_suffix) *used_suffix = taken;
    return page_template.arg(taken);
}

bool open_help(const QString& page_template, const QString& suffix) {
    QString taken;
    const QString path = help_page_path(page_template, suffix, &taken);
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Could not open help file for language" << taken << "with template" << page_template
                             << "resulting in" << path;
        return false;
    }
    QByteArray bytes = page.readAll();
    // Text after a NUL byte is dropped before decoding as UTF-8; with no NUL the whole file is
    // kept.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    const QString text = rewrite_help_keys(QString::fromUtf8(bytes), native_help_keyboard());

    // The user's own cache folder: a shared temporary folder would let another
    // user plant the page (or a link in its place) that the browser opens.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The application name in lower case with spaces removed: "My App" with suffix "de" gives
    // "myapp_help_de.html". There is one file per language, rewritten on each call.
    const QString name =
        QString("%1_help_%2.html").arg(QCoreApplication::applicationName().toLower().remove(' '), taken);
    const QString copy = QDir(folder).filePath(name);
    // An empty folder means Qt found no writable cache location. mkpath also succeeds when the
    // folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder) || !write_file_atomically(copy, text.toUtf8())) {
        qWarning().noquote() << "Could not write the help page to" << copy;
        return false;
    }
    // true reports that the copy was written; openUrl's own result does not change it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(copy));
    return true;
}

bool open_help(const QString& page_template) {
    return open_help(page_template, get_language_suffix("lang"));
}

}  // namespace kv
