#include "kv/cone_point.h"

#include <QGraphicsScene>

namespace kv {

namespace {

// The channel holds only the low 16 bits of v * 257, so an out-of-range
// value wraps instead of saturating.
unsigned short widen(int v) {
    return static_cast<unsigned short>(static_cast<unsigned int>(v) * 257u);
}

}  // namespace

hcl_lut_cone_item::hcl_lut_cone_item(huvola* owner_, int r, int g, int b)
    : QGraphicsEllipseItem(QRectF(-5, -5, 10, 10)), owner(owner_) {
    color_original = {widen(b), widen(g), widen(r), 0};
    color_modified = color_original;
    color_original_initial = color_original;
    setFlags(item_flags);
}

hcl_lut_cone_item::~hcl_lut_cone_item() {
    if (original_point) {
        hcl_lut_cone_item_original_point* marker = original_point;
        original_point = nullptr;
        if (QGraphicsScene* s = marker->scene()) s->removeItem(marker);
        delete marker;
    }
    on_change = nullptr;
}

QRectF hcl_lut_cone_item::boundingRect() const {
    return QRectF(-10, -10, 20, 20);
}

hcl_lut_cone_item_original_point::hcl_lut_cone_item_original_point(hcl_lut_cone_item* point_) : point(point_) {
    setFlags(hcl_lut_cone_item::item_flags);
    place();
    if (point) point->setFocus();
}

hcl_lut_cone_item_original_point::~hcl_lut_cone_item_original_point() {
    // A scene that is cleared deletes its top-level items itself; the point
    // must then not delete this marker a second time.
    if (point && point->original_point == this) point->original_point = nullptr;
}

QRectF hcl_lut_cone_item_original_point::boundingRect() const {
    return QRectF(-10, -10, 20, 20);
}

}  // namespace kv
