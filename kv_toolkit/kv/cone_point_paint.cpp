// How a cone point and its source marker draw themselves, and where: each
// paint first moves its item onto the colour it shows, so that a drag, which
// only changes a colour, appears at the next paint.

#include "kv/cone_geometry.h"
#include "kv/cone_point.h"
#include "kv/hcl.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTimer>

#include <memory>
#include <vector>

namespace kv {

namespace {

const QColor grey(128, 128, 128);
const QColor magenta(255, 0, 255);

// The integer rectangle from (-6, -6) to (5, 5): 12 pixels across.
const QRect outer_ring(QPoint(-6, -6), QPoint(5, 5));

// Markers that left during their own paint, until the event loop's next
// turn; whatever is still here when the process ends goes with it.
std::vector<std::unique_ptr<hcl_lut_cone_item_original_point>>& leaving_markers() {
    static std::vector<std::unique_ptr<hcl_lut_cone_item_original_point>> markers;
    return markers;
}

}  // namespace

void hcl_lut_cone_item::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    int h = 0, c = 0, l = 0;
    rgb_to_hcl(color_modified.r, color_modified.g, color_modified.b, h, c, l);
    const cone_projection at = cone_project(h, c, l);
    const QPointF target(at.x, at.y);
    if (pos() != target) setPos(target);

    painter->setRenderHint(QPainter::Antialiasing);
    QColor outline = grey;
    painter->setPen(Qt::black);
    if (isSelected()) {
        outline = Qt::white;
        if (!original_point) {
            auto* marker = new hcl_lut_cone_item_original_point(this);
            if (QGraphicsScene* s = scene()) s->addItem(marker);
            original_point = marker;
            setFocus();
        }
    }
    if (show_influence) outline = magenta;

    // Pen and brush are item state whose setters schedule a repaint: set
    // only when they change, or every paint would ask for the next one.
    const QPen item_pen(outline, 1);
    if (pen() != item_pen) setPen(item_pen);
    const QBrush item_brush(QColor(color_original.r >> 8, color_original.g >> 8, color_original.b >> 8));
    if (brush() != item_brush) setBrush(item_brush);

    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(outer_ring);
    painter->setPen(item_pen);
    painter->setBrush(item_brush);
    painter->drawEllipse(rect());

    if (disabled) {
        painter->setPen(QPen(QColor(255, 0, 0), 2));
        painter->drawLine(QPointF(-5, -5), QPointF(5, 5));
        painter->drawLine(QPointF(-5, 5), QPointF(5, -5));
    }
}

// ---- the source marker ----

void hcl_lut_cone_item_original_point::place() {
    if (!point) return;
    const bgra<unsigned short>& s = point->color_original;
    int h = 0, c = 0, l = 0;
    rgb_to_hcl(static_cast<unsigned char>(s.r >> 8), static_cast<unsigned char>(s.g >> 8),
               static_cast<unsigned char>(s.b >> 8), h, c, l);
    const QPointF at(cone_project_whole(h, c, l));
    if (pos() != at) setPos(at);
}

void hcl_lut_cone_item_original_point::leave() {
    if (QGraphicsScene* s = scene()) s->removeItem(this);
    if (point && point->original_point == this) point->original_point = nullptr;
    // From here on the point may go at any time; the marker no longer
    // refers to it.
    point = nullptr;
    // The scene is in the middle of drawing this item and touches it again
    // after paint returns; the event loop deletes it once drawing is over.
    leaving_markers().emplace_back(this);
    QTimer::singleShot(0, [] { leaving_markers().clear(); });
}

void hcl_lut_cone_item_original_point::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!point || (!isSelected() && !point->isSelected())) {
        // A marker without a point was already sent away and is not in a
        // scene; only a marker still in one can be painted here.
        if (point || scene()) leave();
        return;
    }
    place();

    painter->setRenderHint(QPainter::Antialiasing);
    QColor outline = Qt::white;
    if (point->show_influence) outline = magenta;
    if (point->disabled) outline = Qt::black;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(outline, 1));
    painter->drawRect(outer_ring);
    painter->setPen(QPen(grey, 1));
    painter->drawRect(QRect(QPoint(-5, -5), QPoint(4, 4)));
}

}  // namespace kv
