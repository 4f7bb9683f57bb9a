/*
 * Builds the image viewport: a scene_image over two images the widget owns (an empty underlay and
 * own_image) sits in a scene parented to the widget and is shown by a graphics_view under the
 * optional button bar. set_image swaps only the item's pointer, fit_image fits the scene's views
 * to the image's size, and the zoom is read and written as the view transform's scale.
 */
#include "kv/widgets/view_widget.h"

#include "kv/widgets/graphics_view.h"
#include "kv/widgets/scene_image.h"
#include "kv/widgets/style_scrollbars.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <iostream>

namespace kv {

view_widget::view_widget(QWidget* parent, bool buttons) : QWidget(parent), with_buttons(buttons) {
    box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    underlay = new QImage();
    own_image = new QImage();
    image_item = new kv::scene_image(own_image, underlay);
    scene = new QGraphicsScene(this);
    scene->addItem(image_item);

    view = new graphics_view(nullptr, true);
    view->setObjectName(QStringLiteral("view"));
    view->setScene(scene);
    view->setDragMode(QGraphicsView::ScrollHandDrag);
    view->setFrameShape(QFrame::NoFrame);
    style_scrollbars(view);
    setStyleSheet(style_declarations);

    if (with_buttons) {
        auto* bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("buttons"));
        bar->setStyleSheet(QStringLiteral("#buttons{background-color:rgb(14,14,14);}"));
        auto* bar_box = new QHBoxLayout(bar);
        bar_box->setContentsMargins(14, 6, 14, 6);
        bar_box->setSpacing(0);
        // Each row is its own horizontal layout; the stretches added below make left the
        // left-aligned row, middle the centred one and right the right-aligned one.
        for (auto*& row : rows) {
            row = new QHBoxLayout();
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            bar_box->addLayout(row);
        }
        rows[left]->addStretch();
        rows[middle]->addStretch();
        // Two stretches in the middle row keep the buttons inserted between them centred.
        rows[middle]->addStretch();
        rows[right]->addStretch();
        box->addWidget(bar);
    }
    // Replaces the plain sheet set above with the #view rule and a black background.
    set_background_grayscale(0);
    box->addWidget(view, 1);
}

view_widget::~view_widget() {
    // The scene goes with this widget; the item is ours, so it leaves first.
    if (scene) scene->removeItem(image_item);
    delete image_item;
    delete underlay;
    delete own_image;
}

void view_widget::set_image(QImage* image, bool fit) {
    image_item->set_shown_image(image);
    if (fit) fit_image(true);
}

void view_widget::fit_image(bool fit_main) {
    if (!image_item->shown_image) return;
    const QRectF r(0, 0, image_item->shown_image->width(), image_item->shown_image->height());
    const QList<QGraphicsView*> views = scene->views();
    if (views.isEmpty()) return;
    // views[0] is rescaled only when asked; a second view sharing the scene is always fitted.
    if (fit_main) views[0]->fitInView(r, Qt::KeepAspectRatio);
    views[0]->setSceneRect(r);
    views[0]->viewport()->update();
    if (views.size() > 1) {
        views[1]->fitInView(r, Qt::KeepAspectRatio);
        views[1]->setSceneRect(r);
        views[1]->viewport()->update();
    }
    // Reports the horizontal scale of this widget's own view to whoever follows the zoom.
    if (view->zoom_function) view->zoom_function(static_cast<float>(view->transform().m11()));
}

float view_widget::get_zoom_level() const {
    return static_cast<float>(view->transform().m11());
}

void view_widget::set_zoom_level(float zoom) {
    const QTransform t = view->transform();
    if (t.m11() == zoom) return;
    QTransform n;
    // Both m11 and m22 take the zoom, so the scale becomes uniform, while shear, translation and
    // projection entries are kept.
    n.setMatrix(zoom, t.m12(), t.m13(), t.m21(), zoom, t.m23(), t.m31(), t.m32(), t.m33());
    view->setTransform(n);
}

void view_widget::set_background_grayscale(float v) {
    // v is truncated, so 40.7 gives rgb(40,40,40); setStyleSheet replaces the whole sheet, and
    // style_declarations lives only inside the #view rule.
    setStyleSheet(QStringLiteral("#view{") + style_declarations +
                  QStringLiteral("background:rgb(%1,%1,%1);").arg(static_cast<int>(v)) + QStringLiteral("}"));
}

void view_widget::add_button(QPushButton* button, button_slot slot) {
    if (!with_buttons) {
        std::cerr << "This view_widget has buttons disabled... you can't do this." << std::endl;
        return;
    }
    QHBoxLayout* row = rows[slot];
    if (slot == right) {
        row->addWidget(button);
    } else {
        // Left and middle insert before the row's last stretch: middle starts as two stretches,
        // the first button goes to index 1 and the next to index 2, so call order is kept between
        // them; right appends after its only stretch.
        row->insertWidget(row->count() - 1, button);
    }
}

void view_widget::dragEnterEvent(QDragEnterEvent* event) {
    // Every drag is accepted; what a drop does is left to drop_function.
    event->acceptProposedAction();
}

void view_widget::dropEvent(QDropEvent* event) {
    if (drop_function) {
        drop_function(event);
    } else {
        QWidget::dropEvent(event);
    }
}

}  // namespace kv
