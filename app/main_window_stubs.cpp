// Stand-ins of the main window for what is still to come: settings and
// shortcuts; the log window. Each is replaced by its own file when it arrives;
// until then they do nothing and output stays on the terminal.
#include "main_window.h"

#include "hv_widget_image_area.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QWidget>

void MainWindow::setup_log_window() {}

void MainWindow::setup_shortcuts() {}

void MainWindow::load_settings() {}

void MainWindow::save_settings() {}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (external_area) external_area->close();
    kv::main_window::closeEvent(e);
}
