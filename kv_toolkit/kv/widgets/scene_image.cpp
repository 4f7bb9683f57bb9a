/*
 * Draws a shown image in a graphics scene, with an optional underlay scaled to the shown image's
 * size beneath it. Mouse presses go to press_function first and then to the default handling. The
 * images are held by pointer and are never deleted here.
 */
#include "kv/widgets/scene_image.h"

#include <QPainter>

namespace kv {

scene_image::scene_image(QImage* image, QImage* underlay_image) : shown_image(image), underlay(underlay_image) {}

// prepareGeometryChange must come before the change, since boundingRect depends on the image's
// size.
void scene_image::set_shown_image(QImage* image) {
    prepareGeometryChange();
    shown_image = image;
    update();
}

// Without an image the item keeps a 1 x 1 rectangle and paint draws nothing.
QRectF scene_image::boundingRect() const {
    if (!shown_image) return QRectF(0, 0, 1, 1);
    return QRectF(0, 0, shown_image->width(), shown_image->height());
}

void scene_image::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!shown_image) return;
    if (underlay) painter->drawImage(QRectF(0, 0, shown_image->width(), shown_image->height()), *underlay);
    painter->drawImage(0, 0, *shown_image);
}

void scene_image::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (press_function) press_function(event);
    QGraphicsItem::mousePressEvent(event);
}

}  // namespace kv
