#pragma once
// The toolkit's zoomable viewport: a QGraphicsView that zooms with the wheel
// around the point under the mouse (scale 0.01 to 10), pans in scene units
// while the space bar is held, remembers the colour it drew under the mouse,
// can draw a magnifier beside the cursor, fills the scene's content with a
// background under the scene, and hands its events to owner hooks (an empty
// hook is skipped). GUI thread only.
#include "kv/pixel.h"

#include <QColor>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <functional>
#include <optional>

namespace kv {

class graphics_view_navigation;

class graphics_view : public QGraphicsView {
    Q_OBJECT

public:
    graphics_view(QGraphicsScene* scene, bool zoom_enabled);

    // Sets the transform; emits zoom_level_changed when m11 changed.
    void setTransform(const QTransform& t, bool combine = false);

    // The process-wide "space bar held" flag, shared by every view.
    static bool& spacebar_pressed();

    // The colour rendered at a viewport position, opaque.
    pixel_argb rendered_pixel(const QPoint& pos);

    pixel_argb pixel_under_cursor = pixel_argb(0xFF000000u);
    bool zoom_enabled;
    bool magnifier = false;
    QPoint cursor_pos, cursor_pos_previous, cursor_pos_before;
    std::function<QPixmap()> magnifier_pixmap_function;
    std::function<void(QDropEvent*)> drop_function;
    QPixmap magnifier_grab;
    QColor magnifier_color;
    std::function<void(float)> zoom_function;
    std::function<void(int, int)> pan_function;
    std::function<void(float)> space_wheel_function;
    std::function<void(bool)> right_button_function;
    std::function<QRectF()> content_rect_function;
    std::function<void()> activity_function;
    QPoint press_pos;
    std::function<void(QMouseEvent*)> press_function, release_function, click_function;
    std::function<void(QMouseEvent*, bool&)> move_function;
    std::function<void(QPainter&)> paint_under_function, paint_over_function;
    // Guarded: the overview may be deleted before the view.
    QPointer<graphics_view_navigation> navigation;
    // 0 tiled background_texture, 1 white, 2 black, others no fill.
    char background_mode = 0;
    QImage background_texture;
    QImage* viewport_image = nullptr;
    // A rectangle of viewport_image whose pixels are all opaque while every
    // pixel outside it is 0 (transparent), as its owner knows: the paint then
    // copies that rectangle as it stands and draws the background only
    // around it, which shows the same pixels as blending the whole image
    // over the background. Empty: viewport_image is blended.
    QRect viewport_image_opaque;
    int last_pos[2] = {0, 0};

    // The background brush of a mode (Qt::NoBrush for "no fill").
    static QBrush background_brush(char mode, const QImage& texture);
    // The scene rectangle that gets the background.
    QRectF content_rect() const;

signals:
    void zoom_level_changed(double new_zoom);
    void focus_out(QFocusEvent* event);
    // A person chose the zoom or the place of the view: turned the wheel
    // over it, dragged it by hand (beyond the click distance) or scrolled
    // it with the keys or the scroll bars. The program's own zooms, fits
    // and moves and a change of the view's size never emit it.
    void view_chosen();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void paint_magnifier(QPainter& painter);

    // What the overview showed of this view at its last paint request.
    struct navigation_state {
        QTransform transform;
        QSize size, viewport_size;
        QRectF content;
        bool operator==(const navigation_state& o) const {
            return transform == o.transform && size == o.size && viewport_size == o.viewport_size &&
                   content == o.content;
        }
    };
    std::optional<navigation_state> painted_for_navigation;
};

}  // namespace kv
