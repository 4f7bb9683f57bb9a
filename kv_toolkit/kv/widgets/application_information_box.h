#pragma once
// Ctrl+Shift+G from any window of the program: a box with the facts of the
// build (system, compiler, version, build time, source revisions).

#include <QMap>
#include <QString>

class QShortcut;
class QWidget;

namespace kv {

class application_information_box {
public:
    // The shortcut is a child of widget and works application-wide; the box
    // has widget as parent. extra is listed at the end, sorted by key.
    static QShortcut* install(QWidget* widget, QMap<QString, QString> extra);

    // The box's text.
    static QString text(const QMap<QString, QString>& extra);
};

}  // namespace kv
