// Mouse handling of a cone point and of its source marker. A point drag
// changes the target colour, a marker drag the source colour; neither moves
// its item (the next paint does). The hooks run on every move, also when
// nothing changed: the Alt drag relies on that to refresh the preview.

#include "kv/cone_geometry.h"
#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/hcl.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

namespace kv {

namespace {

cone_editor* editor_of(const hcl_lut_cone_item* point) {
    return point && point->owner ? point->owner->editor : nullptr;
}

void copy_editor_values(const hcl_lut_cone_item* point) {
    if (cone_editor* e = editor_of(point)) e->copy_values(point->color_modified, point->color_original);
}

void repaint_views(const QGraphicsItem* item) {
    if (QGraphicsScene* s = item->scene())
        for (QGraphicsView* view : s->views()) view->update();
}

void repaint_scene(const QGraphicsItem* item) {
    if (QGraphicsScene* s = item->scene()) s->update();
}

// The point's hook first, then the cone's.
void call_hooks(hcl_lut_cone_item* point) {
    if (point->on_change) point->on_change();
    if (point->owner && point->owner->on_change) point->owner->on_change();
}

struct drag_step {
    cone_drag kind;
    float dx;
    float dy;
};

// Both items ignore the view's transformations, so the event's item
// coordinates are pixels on screen.
drag_step drag_step_of(const QGraphicsSceneMouseEvent* event) {
    const Qt::KeyboardModifiers m = event->modifiers();
    const float factor = cone_drag_factor(m & Qt::ShiftModifier);
    const QPointF d = event->pos() - event->lastPos();
    return {cone_drag_for(m & Qt::ControlModifier, m & Qt::AltModifier), float(d.x()) * factor, float(d.y()) * factor};
}

cone_hcl hcl_of(const bgra<unsigned short>& colour) {
    cone_hcl v;
    rgb_to_hcl(colour.r, colour.g, colour.b, v.h, v.c, v.l);
    return v;
}

void set_colour(bgra<unsigned short>& colour, int h, int c, int l) {
    hcl_to_rgb_16<unsigned short>(h, c, l, colour.r, colour.g, colour.b);
}

// Whether the point is under the press: the scene asked with the view's
// transform, which places items that ignore transformations as drawn.
bool point_under(const QGraphicsSceneMouseEvent* event, const QGraphicsItem* point) {
    const QGraphicsScene* s = point->scene();
    if (!s) return false;
    QTransform device;
    if (QWidget* viewport = event->widget())
        if (auto* view = qobject_cast<QGraphicsView*>(viewport->parentWidget())) device = view->transform();
    return s->items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder, device)
        .contains(const_cast<QGraphicsItem*>(point));
}

}  // namespace

// ---- the point ----

void hcl_lut_cone_item::focusOutEvent(QFocusEvent* event) {
    repaint_views(this);
    QGraphicsEllipseItem::focusOutEvent(event);
}

void hcl_lut_cone_item::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    pressed = true;
    copy_editor_values(this);
    if (cone_editor* e = editor_of(this)) e->show_radius_controls(auto_radius);
    QGraphicsEllipseItem::mousePressEvent(event);
}

void hcl_lut_cone_item::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    const drag_step step = drag_step_of(event);
    if (owner) owner->update();
    const cone_hcl now = hcl_of(color_modified);
    cone_editor* e = editor_of(this);
    switch (step.kind) {
        case cone_drag::top_view: {
            const cone_hcl to = cone_drag_top_view(now.h, now.c, now.l, step.dx, step.dy);
            set_colour(color_modified, to.h, to.c, to.l);
            // Until the next press or release the editor keeps the hue as
            // dragged, which may be negative (up to -90 degrees).
            if (e) {
                e->value(cone_value::target_hue) = float(to.h / 1000);
                e->value(cone_value::target_chroma) = float(to.c / 1000);
            }
            break;
        }
        case cone_drag::hold:
            if (e) {
                e->value(cone_value::target_hue) = float(now.h / 1000);
                e->value(cone_value::target_chroma) = float(now.c / 1000);
            }
            repaint_scene(this);
            break;
        case cone_drag::luminance: {
            // Hue and chroma come back from the editor's whole degrees and
            // percent, so a luminance drag also rounds them.
            const int h = e ? int(e->value(cone_value::target_hue) * 1000.0f) : now.h;
            const int c = e ? int(e->value(cone_value::target_chroma) * 1000.0f) : now.c;
            set_colour(color_modified, h, c, cone_drag_luminance(now.l, step.dy));
            break;
        }
    }
    call_hooks(this);
}

void hcl_lut_cone_item::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    pressed = false;
    copy_editor_values(this);
    QGraphicsEllipseItem::mouseReleaseEvent(event);
    repaint_scene(this);
    if (owner && owner->on_change) owner->on_change();
    if (on_change) on_change();
}

// ---- the source marker ----

void hcl_lut_cone_item_original_point::focusOutEvent(QFocusEvent*) {
    repaint_views(this);
}

void hcl_lut_cone_item_original_point::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (!point) return;
    copy_editor_values(point);
    // Where the marker covers its point, the press belongs to the point:
    // the scene offers an ignored press to the next item under the mouse.
    if (point_under(event, point)) {
        event->ignore();
        return;
    }
    point->setSelected(true);
    QGraphicsItem::mousePressEvent(event);
    repaint_scene(this);
    if (point->on_change) point->on_change();
}

void hcl_lut_cone_item_original_point::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!point) return;
    point->setSelected(true);
    const drag_step step = drag_step_of(event);
    if (point->owner) point->owner->update();
    const cone_hcl now = hcl_of(point->color_original);
    switch (step.kind) {
        case cone_drag::top_view: {
            const cone_hcl to = cone_drag_top_view(now.h, now.c, now.l, step.dx, step.dy);
            set_colour(point->color_original, to.h, to.c, to.l);
            break;
        }
        case cone_drag::hold:
            break;
        case cone_drag::luminance:
            set_colour(point->color_original, now.h, now.c, cone_drag_luminance(now.l, step.dy));
            break;
    }
    repaint_scene(this);
    call_hooks(point);
}

void hcl_lut_cone_item_original_point::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (!point) return;
    copy_editor_values(point);
    point->setSelected(true);
    QGraphicsItem::mouseReleaseEvent(event);
    repaint_scene(this);
    // As the point's release does: the cone's hook ends the drag, and the
    // main window records its undo step in the recomputation it runs (the
    // moves ran with the button held and recorded nothing).
    if (point->owner && point->owner->on_change) point->owner->on_change();
    if (point->on_change) point->on_change();
}

}  // namespace kv
