// The window's keyboard commands. All but Paste work in every window of the
// program; Paste only while the main window is active, so that the external
// view cannot replace the main image.
#include "main_window.h"

#include "hv_widget_image_area.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/navigator_zoom_widget.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QShortcut>

void MainWindow::setup_shortcuts() {
    const auto add = [this](const QKeySequence& keys, Qt::ShortcutContext context, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(context);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    const auto app = Qt::ApplicationShortcut;
    add(QKeySequence::Paste, Qt::WindowShortcut, [this] { paste_from_clipboard(); });
    add(QKeySequence::Copy, app, [this] { copy_image(); });
    add(QKeySequence(Qt::Key_Plus), app, [this] { cone->selected_point_distance_increase_modified(1.2f); });
    add(QKeySequence(Qt::Key_Minus), app, [this] { cone->selected_point_distance_increase_modified(0.8333333f); });
    add(QKeySequence::Open, app, [this] { emit image_area->button_load->clicked(); });
    add(QKeySequence::Save, app, [this] { emit image_area->button_save->clicked(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_B), app, [this] { emit image_area->button_previous->clicked(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_N), app, [this] { emit image_area->button_next->clicked(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_0), app, [this] {
        view_chosen_at_start = true;
        navigator->button_fit->click();
    });
    add(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_0), app, [this] {
        view_chosen_at_start = true;
        navigator->button_100->click();
    });
    add(QKeySequence(Qt::CTRL + Qt::Key_Q), app, [this] { close(); });
    // Made although window managers usually take the key themselves.
    add(QKeySequence(Qt::ALT + Qt::Key_F4), app, [this] { close(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_W), app, [] {
        if (QWidget* active = QApplication::activeWindow()) active->close();
    });
    add(QKeySequence(Qt::Key_M), app, [this] { toggle_influence_marking(); });
    add(QKeySequence(Qt::Key_Z), app, [this] {
        view_chosen_at_start = true;
        toggle_zoom_at_pointer();
    });
    add(QKeySequence(Qt::Key_Escape), app, [this] { leave_full_screen(); });
    add(QKeySequence::Undo, app, &MainWindow::do_undo);
    add(QKeySequence::Redo, app, &MainWindow::do_redo);
}

// The same as the paste button: a local file's path, else image data with
// the main display's profile; a remote address pastes nothing.
void MainWindow::paste_from_clipboard() {
    emit image_area->button_paste->clicked();
}

void MainWindow::toggle_influence_marking() {
    kv::hcl_lut_cone_item* point = cone->selected_point();
    if (!point) return;
    point->show_influence = !point->show_influence;
    if (cone->cone->on_change) cone->cone->on_change();
}

void MainWindow::toggle_zoom_at_pointer() {
    if (navigator->zoom_combobox->currentText() == QLatin1String("100%")) {
        navigator->button_fit->click();
        return;
    }
    QGraphicsView* view = image_area->view->view;
    const QPointF point = view->mapToScene(view->mapFromGlobal(QCursor::pos()));
    navigator->button_100->click();
    view->centerOn(point);
}

void MainWindow::leave_full_screen() {
    // Escape belongs to the shortcut, so it also has to end colour picking.
    if (picking_mode != 0) abort_picking();
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    if (external_area) external_area->setWindowState(external_area->windowState() & ~Qt::WindowFullScreen);
}
