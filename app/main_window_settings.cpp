// The user's settings: read when the window starts (reopening the last
// image), written when it closes, and the settings command of the header.
#include "main_window.h"

#include "dialog_settings.h"
#include "hv_widget_image_area.h"

#include "kv/global_storage.h"
#include "kv/image_freeimage.h"
#include "kv/widgets/language.h"
#include "kv/widgets/navigator_zoom_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Set while the last image is reopened: the close of a window in that time
// keeps the last-image keys of the run before.
const std::string dont_save_key = "qz_dont_save_settings";
using flags = kv::global_storage<std::string, bool>;

QString folder_default() {
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/dummy.file");
}

}  // namespace

void MainWindow::load_settings() {
    const QString fallback = folder_default();
    dir_save = settings.value(QStringLiteral("dir_save"), fallback).toString();
    last_lut_export_path = settings.value(QStringLiteral("last_lut_export_path"), fallback).toString();

    const auto watch_view = [this] {
        connect(navigator, &kv::navigator_zoom_widget::view_changed, navigator, [this] { lambda_view_change(); });
    };
    // Without reopening the view changes are watched at once: the start-up
    // chain, which watches them otherwise, does not run.
    if (!settings.value(QStringLiteral("settings_reopen"), true).toBool()) {
        watch_view();
        return;
    }

    flags::set(dont_save_key, true);
    reopen_image(image_area, QStringLiteral("settings_file_last_image"), shown_image_file);
    // The chain fits the reopened picture to the laid-out window. A person
    // who zooms or moves the view meanwhile (on a busy machine the chain may
    // run seconds late) has chosen: the chain's fits would undo it. Only such
    // a choice counts; a click into the picture picks a colour, and keys that
    // do not scroll leave the view as the chain found it.
    view_chosen_at_start = false;
    const QMetaObject::Connection chosen =
        connect(navigator, &kv::navigator_zoom_widget::view_chosen, this, [this] { view_chosen_at_start = true; });
    QTimer::singleShot(100, this, [this, watch_view, chosen] {
        flags::erase(dont_save_key);
        if (!view_chosen_at_start) navigator->zoom_to_fit();
        QTimer::singleShot(50, this, [this, watch_view, chosen] {
            update_image();
            QTimer::singleShot(50, this, [this, watch_view, chosen] {
                if (!view_chosen_at_start) navigator->zoom_to_fit();
                disconnect(chosen);
                watch_view();
            });
        });
    });
}

void MainWindow::remember_shown_file(kv::widget_image_area* area, QString* shown) {
    connect(area, &kv::widget_image_area::signal_image_load, this,
            [shown](const QString& path) { *shown = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath(); });
}

void MainWindow::reopen_image(kv::widget_image_area* area, const QString& key, const QString& shown) {
    const QString last = settings.value(key, QString()).toString();
    if (last.isEmpty()) return;
    // A file named at start comes first: the remembered picture is opened
    // only if that one does not load (open_arguments), so that it is not
    // decoded and rendered for nothing.
    if (area == image_area && !named_at_start.isEmpty()) {
        held_last_image = last;
        return;
    }
    area->load_image(last);
    forget_unloadable_image(key, last, shown);
}

void MainWindow::forget_unloadable_image(const QString& key, const QString& path, const QString& shown) {
    // A file that fails to load says so at every start until it goes; a
    // missing one says nothing and may come back.
    if (shown.isEmpty() && QFileInfo(path).isFile()) settings.remove(key);
}

void MainWindow::save_settings() {
    settings.setValue(QStringLiteral("dir_save"), dir_save);
    if (flags::get(dont_save_key, false)) return;
    // Only a file that loaded: a failed load would otherwise greet every
    // later start with its message. An area that never showed a file (or
    // shows pasted pixels) keeps the key as it was.
    if (!shown_image_file.isEmpty()) settings.setValue(QStringLiteral("settings_file_last_image"), shown_image_file);
    if (external_area && !shown_image_file_external.isEmpty())
        settings.setValue(QStringLiteral("settings_file_last_image_external"), shown_image_file_external);
}

bool MainWindow::validate_settings() {
    if (QDir(dir_save).exists()) return false;
    dir_save = folder_default();
    return true;
}

void MainWindow::settings_command() {
    const QString old_language = kv::get_language_suffix(QStringLiteral("lang"));
    {
        dialog_settings dialog(this);
        dialog.exec();
    }
    const QString fallback = settings.value(QStringLiteral("d50_fallback_profile"), QStringLiteral("srgb")).toString();
    if (fallback == QLatin1String("srgb")) kv::image_freeimage::non_d50_profile_fallback = 0;
    if (fallback == QLatin1String("adobe")) kv::image_freeimage::non_d50_profile_fallback = 1;
    kv::ask_for_application_restart_if_language_changed(this, old_language);
}
