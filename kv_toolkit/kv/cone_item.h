#pragma once
// The cone item: the graphics item that shows the double cone in the cone
// editor's scene and owns the cone points in their order. That order is the
// order in which the LUT fill applies the points.

#include "kv/cone_editor.h"
#include "kv/cone_point.h"
#include "kv/pixel.h"

#include <QGraphicsPixmapItem>
#include <QPixmap>

#include <functional>
#include <memory>
#include <vector>

namespace kv {

class huvola : public QGraphicsPixmapItem {
public:
    // The pixmap shows the cone; the item has no parent. The editor is the
    // widget that shows the scene (kv::hcl_lut_cone), or null.
    huvola(const QPixmap& pixmap, cone_editor* editor);
    ~huvola() override;

    huvola(const huvola&) = delete;
    huvola& operator=(const huvola&) = delete;

    // Makes the cone item the point's parent item and appends the point; then,
    // unless quiet, calls on_change if it is set.
    void add(std::shared_ptr<hcl_lut_cone_item> point, bool quiet);

    // Overwrites every node of lut with the identity moved by the enabled
    // points, in list order. Unless final, points with show_influence mark
    // the colours they reach in magenta instead of moving them; the graded
    // image that is saved or copied is built with final set.
    void fill_lut(lut_rgba_17x17x17<unsigned short>& lut, bool final) const;

    // The cone image, the mark of the image colour under the mouse, and the
    // guides of every selected point. The guides' pens keep their width on
    // screen at every zoom of the editor's view.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Left to the view, which zooms.
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

    cone_editor* editor;  // the editor that made the item; not owned
    std::vector<std::shared_ptr<hcl_lut_cone_item>> points;
    // Change hook of the whole cone.
    std::function<void()> on_change;
    // Whether the image colour under the mouse is marked in the cone, and that colour.
    std::function<bool()> should_mark_color_under_mouse;
    std::function<pixel_argb()> get_hovering_color;
};

}  // namespace kv
