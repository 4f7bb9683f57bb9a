// Stand-ins of the main window for what is still to come: the log window.
// It is replaced by its own file when it arrives; until then output stays on
// the terminal.
#include "main_window.h"

#include "hv_widget_image_area.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QWidget>

void MainWindow::setup_log_window() {}




void MainWindow::closeEvent(QCloseEvent* e) {
    if (external_area) external_area->close();
    kv::main_window::closeEvent(e);
}
