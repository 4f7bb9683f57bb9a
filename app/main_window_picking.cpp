// Taking a colour from either image view for the cone editor, and the
// window's other events: keys, hover, the file-open request and drops.
#include "main_window.h"

#include "hv_widget_image_area.h"

#include "kv/cone_item.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QCursor>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Both levels of view may be absent: an absent area gives nullptr, so callers can treat an
// optional external area like the main one.
kv::graphics_view* view_of(kv::widget_image_area* area) {
    return area ? area->view->view : nullptr;
}

// Does nothing for a null area or view, which lets every call pass external_area unchecked.
void set_drag_mode(kv::widget_image_area* area, QGraphicsView::DragMode mode) {
    if (kv::graphics_view* v = view_of(area)) v->setDragMode(mode);
}

}  // namespace

// Order matters: picking_mode is set before the renders, which read it (the external view drops
// its display table while it is non-zero), and the drag mode is switched only after the callback
// is stored.
void MainWindow::start_picking(int mode, bool show_original, const std::function<void()>& store_callback) {
    view_of(image_area)->magnifier = true;
    if (external_area) view_of(external_area)->magnifier = true;
    if (show_original) image_area->button_eye->setChecked(true);
    picking_mode = mode;
    update_image();
    if (external_area) update_image_external();
    store_callback();
    // Clicks now reach the picking instead of panning the views.
    set_drag_mode(image_area, QGraphicsView::NoDrag);
    set_drag_mode(external_area, QGraphicsView::NoDrag);
}

void MainWindow::pick_color(std::function<void(kv::pixel_argb)> callback, bool show_original) {
    // The lambda captures callback by reference; this is only valid because start_picking runs
    // store_callback before it returns. Mode 1 is a single click that yields one colour.
    start_picking(1, show_original, [&] { pick_callback_color = std::move(callback); });
}

void MainWindow::pick_color(std::function<void(kv::pixel_argb, bool, int, int)> callback) {
    // Mode 2 reports a colour plus the offset from the press, with the pipette cursor on both
    // windows.
    start_picking(2, false, [&] { pick_callback_drag = std::move(callback); });
    setCursor(cursor_pipette);
    if (external_area) external_area->setCursor(cursor_pipette);
}

void MainWindow::pick_color(std::function<void(QPoint, bool)> callback, bool show_original) {
    // Mode 3 reports widget positions instead of colours.
    start_picking(3, show_original, [&] { pick_callback_point = std::move(callback); });
}

QPixmap MainWindow::grab_around(const QPoint& pos) {
    // A 5×5 square centred on pos: for pos (10,10) it covers x and y 8 to 12.
    return grab(QRect(pos.x() - 2, pos.y() - 2, 5, 5));
}

void MainWindow::handle_color_pick_mouse_press(QMouseEvent* e) {
    if (picking_mode == 0) return;
    // press_color is already the average of the square grabbed in mousePressEvent. When the main
    // window is not under the mouse, the external view's magnifier colour is used instead, made
    // opaque.
    kv::pixel_argb c = press_color;
    if (external_area && !testAttribute(Qt::WA_UnderMouse)) {
        const QColor m = view_of(external_area)->magnifier_color;
        c = kv::pixel_argb(255, uint8_t(m.red()), uint8_t(m.green()), uint8_t(m.blue()));
    }
    if (picking_mode == 3) {
        if (pick_callback_point) pick_callback_point(e->pos(), false);
    } else if (picking_mode == 2) {
        if (pick_callback_drag) pick_callback_drag(c, false, 0, 0);
    } else if (picking_mode == 1) {
        // The mode is cleared before the callback, so anything the callback renders sees picking
        // already over.
        picking_mode = 0;
        if (pick_callback_color) pick_callback_color(c);
        set_drag_mode(image_area, QGraphicsView::ScrollHandDrag);
        set_drag_mode(external_area, QGraphicsView::ScrollHandDrag);
    }
    // Reached for every mode, so each press ends with the mode reset, the magnifiers off and
    // panning back on.
    abort_picking();
}

void MainWindow::handle_color_pick_mouse_move(QMouseEvent* e) {
    if (picking_mode == 0) return;
    // Through the screen: the event may come from the external view's window.
    const QPoint global = e->globalPos();
    for (kv::widget_image_area* area :
         {static_cast<kv::widget_image_area*>(image_area), static_cast<kv::widget_image_area*>(external_area)}) {
        if (kv::graphics_view* v = view_of(area)) {
            v->cursor_pos = v->viewport()->mapFromGlobal(global);
            v->viewport()->update();
        }
    }
    if (picking_mode == 3) {
        if (pick_callback_point) pick_callback_point(e->pos(), false);
    } else if (picking_mode == 2) {
        if (pick_callback_drag)
            pick_callback_drag(press_color, false, e->pos().x() - press_position.x(),
                               e->pos().y() - press_position.y());
    }
}

void MainWindow::handle_color_pick_mouse_release(QMouseEvent* e) {
    if (picking_mode != 0) {
        set_drag_mode(image_area, QGraphicsView::ScrollHandDrag);
        set_drag_mode(external_area, QGraphicsView::ScrollHandDrag);
        // The final call, with true, happens only for the left button, but any release ends the
        // mode and re-renders.
        if (e->button() == Qt::LeftButton) {
            if (picking_mode == 3 && pick_callback_point) pick_callback_point(e->pos(), true);
            if (picking_mode == 2 && pick_callback_drag)
                pick_callback_drag(press_color, true, e->pos().x() - press_position.x(),
                                   e->pos().y() - press_position.y());
        }
    }
    picking_mode = 0;
    update_image();
    if (external_area) update_image_external();
}

// Safe to call with no picking active; it is also the cleanup path for Escape and for every press.
void MainWindow::abort_picking() {
    set_drag_mode(external_area, QGraphicsView::ScrollHandDrag);
    set_drag_mode(image_area, QGraphicsView::ScrollHandDrag);
    picking_mode = 0;
    update_image();
    if (external_area) {
        update_image_external();
        view_of(image_area)->magnifier = false;
        view_of(external_area)->magnifier = false;
        view_of(external_area)->viewport()->update();
    } else {
        view_of(image_area)->magnifier = false;
    }
    image_area->button_eye->setChecked(false);
    update();
}

void MainWindow::mousePressEvent(QMouseEvent* e) {
    kv::image_unified<kv::image_crossbreed> sample;
    // Sampled before the press is handled, because the handler reads press_color.
    sample.image = grab_around(e->pos()).toImage().convertToFormat(QImage::Format_ARGB32);
    press_color = sample.average_color();
    press_position = e->pos();
    handle_color_pick_mouse_press(e);
    kv::main_window::mousePressEvent(e);
}

void MainWindow::mouseMoveEvent(QMouseEvent* e) {
    // Refreshed on every move, picking or not, and the cone is then asked to repaint.
    magnifier_pixmap = grab_around(e->pos());
    cone->cone->update();
    handle_color_pick_mouse_move(e);
    kv::main_window::mouseMoveEvent(e);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* e) {
    handle_color_pick_mouse_release(e);
    kv::main_window::mouseReleaseEvent(e);
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && picking_mode != 0) abort_picking();
    // Auto-repeats are ignored, so holding V shows the original until the key is released.
    if (e->key() == Qt::Key_V && !e->isAutoRepeat()) image_area->button_eye->setChecked(true);
    kv::main_window::keyPressEvent(e);
}

void MainWindow::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_V && !e->isAutoRepeat()) image_area->button_eye->setChecked(false);
    kv::main_window::keyReleaseEvent(e);
}

bool MainWindow::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::HoverMove: {
            const QPoint global = QCursor::pos();
            const QPoint local = mapFromGlobal(global);
            // Hover moves, which arrive without a pressed button, are sent down the mouse-move
            // path at the cursor's current position.
            QMouseEvent move(QEvent::HoverMove, local, local, global, Qt::NoButton, QGuiApplication::mouseButtons(),
                             QGuiApplication::keyboardModifiers());
            mouseMoveEvent(&move);
            return kv::main_window::event(e);
        }
        case QEvent::FileOpen: {
            const QString file = static_cast<QFileOpenEvent*>(e)->file();
            if (!QFileInfo(file).isDir()) image_area->load_image(file);
            // The event is consumed even when the path is a directory and nothing is loaded.
            return true;
        }
        default:
            return kv::main_window::event(e);
    }
}

void MainWindow::moveEvent(QMoveEvent* e) {
    kv::main_window::moveEvent(e);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
    // Any drag is accepted here; dropEvent does the filtering.
    e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
    const QMimeData* data = e->mimeData();
    // Only the first URL is used, and only if it is a local file that is not a directory.
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return;
    const QUrl url = data->urls().first();
    if (!url.isLocalFile()) return;
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isDir()) return;
    image_area->load_image(path);
}
