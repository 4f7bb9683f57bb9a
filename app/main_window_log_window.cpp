// The main window's side of the "Application Log": the view and its
// shortcut, and closing it with the window.
#include "main_window.h"

#include "hv_widget_image_area.h"

#include <QCloseEvent>

void MainWindow::setup_log_window() {
    output_log.setup_window(this);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    output_log.close_view();
    if (external_area) external_area->close();
    kv::main_window::closeEvent(e);
}
