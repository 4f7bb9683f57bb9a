#pragma once
// The graphics item that draws the shown image (over an optional underlay
// stretched to the image's size). It keeps pointers only; the owner keeps
// the images alive while the item shows them.
#include <QGraphicsItem>
#include <QImage>

#include <functional>

class QGraphicsSceneMouseEvent;

namespace kv {

class scene_image : public QGraphicsItem {
public:
    scene_image(QImage* image, QImage* underlay);

    // Changes the image pointer and tells the scene that the item's size may
    // have changed.
    void set_shown_image(QImage* image);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QImage* shown_image = nullptr;
    QImage* underlay = nullptr;
    std::function<void(QGraphicsSceneMouseEvent*)> press_function;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};

}  // namespace kv
