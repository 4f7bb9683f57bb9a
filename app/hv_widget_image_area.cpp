/*
 * Passes each mouse press, release and move in the area to the main window's colour-pick handlers
 * whenever a main window instance exists, and afterwards to QWidget's default handling.
 */
#include "hv_widget_image_area.h"

#include "main_window.h"

void hv_widget_image_area::mousePressEvent(QMouseEvent* e) {
    if (MainWindow::instance_) MainWindow::instance_->handle_color_pick_mouse_press(e);
    QWidget::mousePressEvent(e);
}

void hv_widget_image_area::mouseReleaseEvent(QMouseEvent* e) {
    if (MainWindow::instance_) MainWindow::instance_->handle_color_pick_mouse_release(e);
    QWidget::mouseReleaseEvent(e);
}

void hv_widget_image_area::mouseMoveEvent(QMouseEvent* e) {
    if (MainWindow::instance_) MainWindow::instance_->handle_color_pick_mouse_move(e);
    QWidget::mouseMoveEvent(e);
}
