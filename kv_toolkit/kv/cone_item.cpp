#include "kv/cone_item.h"

#include <QGraphicsScene>

namespace kv {

huvola::huvola(const QPixmap& pixmap, cone_editor* editor_)
    : QGraphicsPixmapItem(pixmap),
      editor(editor_),
      should_mark_color_under_mouse([] { return false; }),
      get_hovering_color([] { return pixel_argb(0); }) {}

huvola::~huvola() {
    on_change = nullptr;
    should_mark_color_under_mouse = nullptr;
    get_hovering_color = nullptr;
    // The points belong to their shared pointers, not to Qt: a point that is
    // still held elsewhere must not be deleted with its parent item, so every
    // point leaves the item (and its scene) before the list lets go of it.
    for (const auto& point : points) {
        if (point->parentItem() != this) continue;
        if (QGraphicsScene* s = point->scene())
            s->removeItem(point.get());
        else
            point->setParentItem(nullptr);
    }
    points.clear();
}

void huvola::add(std::shared_ptr<hcl_lut_cone_item> point, bool quiet) {
    point->setParentItem(this);
    points.push_back(std::move(point));
    if (!quiet && on_change) on_change();
}

}  // namespace kv
