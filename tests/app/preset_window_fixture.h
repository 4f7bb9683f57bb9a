#pragma once
// A main window whose presets folder and settings live in a folder of the
// test's own (the data folder of Qt's test mode lies under HOME, which every
// test program of the run would otherwise share), and a watcher that
// answers the message boxes the window shows.

#include "main_window_fixture.h"

#include "test_support.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace kv {
class hcl_lut_cone_item;
}

class looks_fixture : public main_window_fixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The window made again, as at the next start (the settings stay).
    void restart();

    QString preset_folder() const;
    // A point added to the cone without notice.
    kv::hcl_lut_cone_item& add_point(int r, int g, int b);

    test_support::temp_dir home;

private:
    QByteArray old_home_;
};

// Closes every message box that appears while it lives with Ok and keeps
// its title and text.
class box_watcher {
public:
    box_watcher();
    QStringList titles;
    QStringList texts;

private:
    QTimer timer_;
};
