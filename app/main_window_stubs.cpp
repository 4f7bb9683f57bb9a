// Stand-ins of the main window for what is still to come: the header bar
// with its presets box, exports, settings and shortcuts; presets, undo and
// saving. Each is replaced by its own file when it arrives;
// until then they do nothing and the header is an empty row.
#include "main_window.h"

#include "hv_widget_image_area.h"

#include <QGridLayout>
#include <QWidget>

void MainWindow::setup_layout_header(QGridLayout* grid) {
    auto* header = new QWidget();
    header->setFixedHeight(42);
    grid->addWidget(header, 0, 0, 1, 2);
}

void MainWindow::setup_shortcuts() {}

void MainWindow::load_settings() {}

void MainWindow::save_settings() {}

void MainWindow::migrate_presets() {}

void MainWindow::load_presets() {}

void MainWindow::add_undo_step() {}

void MainWindow::do_undo() {}

void MainWindow::do_redo() {}

void MainWindow::save_image() {}
