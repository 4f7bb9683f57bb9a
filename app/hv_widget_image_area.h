#pragma once
// The external view's image area: its mouse events also reach the main
// window's colour picking, so that colours can be picked from it.

#include "kv/widgets/widget_image_area.h"

class hv_widget_image_area : public kv::widget_image_area {
    Q_OBJECT

public:
    using kv::widget_image_area::widget_image_area;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};
