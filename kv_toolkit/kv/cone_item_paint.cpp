// The cone item's paint: the cone image, the mark of the image colour under
// the mouse, and the guides of every selected point, which join its source
// and target to the cone's axis and show the levels of both luminances.

#include "kv/cone_geometry.h"
#include "kv/cone_item.h"
#include "kv/hcl.h"

#include <QGraphicsSceneWheelEvent>
#include <QPainter>

namespace kv {

namespace {

const QPointF axis(cone_geometry::centre_x, cone_geometry::centre_y);

// An oblique cross around the middle-level place (x, y0), end points
// truncated to whole pixels.
void draw_oblique_cross(QPainter* p, float x, float y0) {
    p->drawLine(QLine(int(x - 8), int(y0 - 5), int(x + 8), int(y0 + 5)));
    p->drawLine(QLine(int(x + 8), int(y0 - 5), int(x - 8), int(y0 + 5)));
}

// An upright cross of half-width w and half-height v at (x, y), first in
// black one pixel down and right, then in white on top.
void draw_shadowed_cross(QPainter* p, float x, float y, int w, int v) {
    const QPen black(Qt::black, 1);
    const QPen white(Qt::white, 1);
    p->setPen(black);
    p->drawLine(QLine(int(x - w), int(y + 1), int(x + w), int(y + 1)));
    p->drawLine(QLine(int(x + 1), int(y - v), int(x + 1), int(y + v)));
    p->setPen(white);
    p->drawLine(QLine(int(x - w), int(y), int(x + w), int(y)));
    p->drawLine(QLine(int(x), int(y - v), int(x), int(y + v)));
}

void draw_hovered_colour(QPainter* p, pixel_argb colour) {
    int h = 0, c = 0, l = 0;
    rgb_to_hcl(colour.r(), colour.g(), colour.b(), h, c, l);
    const cone_projection at = cone_project(h, c, l);
    p->setPen(QPen(Qt::black, 1, Qt::DotLine));
    p->drawLine(QPointF(at.x, at.y), QPointF(at.x, at.y0));
    p->drawLine(QPointF(at.x, at.y0), axis);
    draw_shadowed_cross(p, at.x, at.y0, 6, 3);
    draw_shadowed_cross(p, at.x, at.y, 8, 5);
}

}  // namespace

void huvola::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    painter->setRenderHint(QPainter::Antialiasing);
    QGraphicsPixmapItem::paint(painter, option, widget);

    const double z = editor ? editor->cone_view_scale() : 1.0;
    const QPen white(Qt::white, 1.5 / z);
    const QPen black(Qt::black, 1.5 / z);
    const QPen grey(QColor(128, 128, 128), 1.0 / z);
    const QPen light_grey(QColor(192, 192, 192), 2.0 / z);
    painter->setBrush(Qt::NoBrush);

    if (should_mark_color_under_mouse && should_mark_color_under_mouse() && get_hovering_color)
        draw_hovered_colour(painter, get_hovering_color());

    for (QGraphicsItem* child : childItems()) {
        if (!child->isSelected()) continue;
        const auto* point = dynamic_cast<const hcl_lut_cone_item*>(child);
        if (!point) continue;
        int h = 0, c = 0, l = 0;
        rgb_to_hcl(point->color_original.r, point->color_original.g, point->color_original.b, h, c, l);
        const cone_projection source = cone_project(h, c, l);
        const int source_l = l;
        rgb_to_hcl(point->color_modified.r, point->color_modified.g, point->color_modified.b, h, c, l);
        const cone_projection target = cone_project(h, c, l);
        const int target_l = l;
        const QPointF s(source.x, source.y);
        const QPointF s0(source.x, source.y0);
        const QPointF t0(target.x, target.y0);

        painter->setPen(grey);
        const int r = cone_influence_radius(point->radius);
        painter->drawEllipse(s, qreal(r), qreal(r));
        painter->drawEllipse(cone_cross_section(source_l));
        painter->setPen(black);
        painter->drawEllipse(cone_cross_section(target_l));
        painter->setPen(grey);
        painter->drawLine(s, s0);
        painter->drawLine(s0, axis);
        draw_oblique_cross(painter, source.x, source.y0);
        // The point's paint keeps it at its target colour.
        painter->setPen(light_grey);
        painter->drawLine(point->pos(), s);
        painter->setPen(white);
        painter->drawLine(point->pos(), t0);
        painter->drawLine(t0, axis);
        draw_oblique_cross(painter, target.x, target.y0);
    }
}

void huvola::wheelEvent(QGraphicsSceneWheelEvent* event) {
    event->ignore();
}

}  // namespace kv
