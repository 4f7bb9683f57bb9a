#pragma once
// One point of the colour cone: a source colour that is moved to a target
// colour, with a radius of influence and a fall-off kind. Points live in the
// graphics scene of the cone editor as children of the cone item and are
// shared through std::shared_ptr.
//
// A drag never moves an item itself: it changes a colour, and the item's
// next paint places it where that colour lies in the cone. A point drag
// changes the target colour, a drag of the source marker the source colour.

#include "kv/lut.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsItem>

#include <cstdint>
#include <functional>

namespace kv {

class huvola;
class hcl_lut_cone_item_original_point;

class hcl_lut_cone_item : public QGraphicsEllipseItem {
public:
    // Fall-off kinds; any value other than linear and strong acts as steep.
    enum : uint8_t { falloff_linear = 0, falloff_strong = 1, falloff_steep = 2 };

    // Movable, selectable, focusable and of fixed size at every zoom.
    static constexpr GraphicsItemFlags item_flags =
        GraphicsItemFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemIgnoresTransformations);
    static constexpr int default_radius = 21845;  // 65535 / 3

    // r, g and b are 8-bit values; each channel keeps the low 16 bits of v * 257.
    // The point is not yet in the owner's list (huvola::add puts it there).
    hcl_lut_cone_item(huvola* owner, int r, int g, int b);
    ~hcl_lut_cone_item() override;

    hcl_lut_cone_item(const hcl_lut_cone_item&) = delete;
    hcl_lut_cone_item& operator=(const hcl_lut_cone_item&) = delete;

    QRectF boundingRect() const override;
    // Also moves the point onto its target colour and, while it is selected,
    // gives it its source marker.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    huvola* owner;  // not owned
    // Colours on the 16-bit scale, B, G, R, A; alpha is 0 and the LUT engine
    // does not read it.
    bgra<unsigned short> color_original;
    bgra<unsigned short> color_modified;
    // The source colour as made; the editor's source faders read it.
    bgra<unsigned short> color_original_initial;
    // Euclidean distance in the 16-bit RGB cube.
    int32_t radius = default_radius;
    // Called after every move and release of the point.
    std::function<void()> on_change;
    uint8_t falloff = falloff_linear;
    bool show_influence = false;  // the preview marks the colours this point moves
    bool disabled = false;        // the point takes no part in filling the LUT
    // Marker of the source colour while the point is selected; owned.
    hcl_lut_cone_item_original_point* original_point = nullptr;
    bool pressed = false;      // a mouse button is held on the point
    bool auto_radius = false;  // the radius follows the distance to the nearest other point

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
};

// Marks the source colour of a selected point in the scene. It is a
// top-level item of the scene, owned by its point.
//
// The marker leaves on its first paint while neither it nor its point is
// selected: it takes itself out of the scene and out of its point at once,
// but is deleted only from the event loop, because the scene is still
// drawing it. Until then it belongs to no point (point is null).
class hcl_lut_cone_item_original_point : public QGraphicsItem {
public:
    // Placed at the point's source colour; gives the point keyboard focus.
    explicit hcl_lut_cone_item_original_point(hcl_lut_cone_item* point);
    ~hcl_lut_cone_item_original_point() override;

    hcl_lut_cone_item_original_point(const hcl_lut_cone_item_original_point&) = delete;
    hcl_lut_cone_item_original_point& operator=(const hcl_lut_cone_item_original_point&) = delete;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    hcl_lut_cone_item* point;  // not owned

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void place();
    void leave();
};

}  // namespace kv
