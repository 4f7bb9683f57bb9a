/*
 * Points HOME at the test's own folder and clears the preset keys before the window is built, so
 * presets and settings stay per test. TearDown puts HOME back. restart builds a new window that
 * keeps the settings. box_watcher checks every 5 ms for a visible modal message box, records its
 * title and text and closes it with Ok.
 */
#include "preset_window_fixture.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/hcl_lut_cone.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>

void looks_fixture::SetUp() {
    old_home_ = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // Settings of an earlier case in the same program must not leak in.
    QSettings settings;
    for (const char* key : {"lut_cone_presets", "lut_cone_presets_migrated", "dir_save", "settings_jpeg_quality"})
        settings.remove(key);
    // Base SetUp runs last, so the window starts with the new HOME and the emptied keys.
    main_window_fixture::SetUp();
}

void looks_fixture::TearDown() {
    main_window_fixture::TearDown();
    // HOME is put back only after the base TearDown.
    qputenv("HOME", old_home_);
}

void looks_fixture::restart() {
    window.reset();
    main_window_fixture::SetUp();
}

QString looks_fixture::preset_folder() const {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/presets";
}

kv::hcl_lut_cone_item& looks_fixture::add_point(int r, int g, int b) {
    auto point = std::make_shared<kv::hcl_lut_cone_item>(window->cone->cone, r, g, b);
    window->cone->add(point, true);
    return *point;
}

box_watcher::box_watcher() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // A modal box runs its own event loop, and this timer keeps firing inside it, so polling
        // reaches boxes that block the caller.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        titles << box->windowTitle();
        texts << box->text();
        box->done(QMessageBox::Ok);
    });
    timer_.start();
}
