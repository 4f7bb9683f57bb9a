/*
 * Draws a scaled overview of a graphics_view's scene and lets a press or drag in it recentre that
 * view. Each paint sizes the overview to the items' aspect unless it is fixed, fills the content
 * rectangle with the brush graphics_view uses for the same mode, draws navigator_image and the
 * scene, then outlines the part the view shows. The style sheet is rebuilt from style_declarations
 * plus background_color whenever either setter runs. Construction stores itself in the view's
 * navigation pointer, and both sides hold guarded pointers, so either may be deleted first.
 */
#include "kv/widgets/graphics_view_navigation.h"

#include "kv/widgets/graphics_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace kv {

graphics_view_navigation::graphics_view_navigation(graphics_view* v, bool fixed)
    : QGraphicsView(v->scene()),
      view(v),
      background_texture(QStringLiteral(":/gui/graphics_view/background.png")),
      fixed_size(fixed) {
    // A fixed overview keeps 240 by 150; apply_automatic_size then leaves it alone.
    if (fixed_size) setFixedSize(240, 150);
    v->navigation = this;
}

void graphics_view_navigation::set_style_sheet(const QString& declarations) {
    style_declarations = declarations.trimmed();
    // The colour declaration is appended after these, so they must end in ';'; "border:none"
    // becomes "border:none;".
    if (!style_declarations.endsWith(QLatin1Char(';'))) style_declarations += QLatin1Char(';');
    update_stylesheet();
}

void graphics_view_navigation::set_background_color(const QColor& color) {
    background_color = color;
    update_stylesheet();
}

void graphics_view_navigation::update_stylesheet() {
    setStyleSheet(style_declarations + QStringLiteral("background-color: rgba(%1, %2, %3, %4);")
                                           .arg(background_color.red())
                                           .arg(background_color.green())
                                           .arg(background_color.blue())
                                           .arg(background_color.alpha()));
}

void graphics_view_navigation::apply_automatic_size() {
    if (fixed_size || !scene()) return;
    const QRectF items = scene()->itemsBoundingRect();
    const float w = static_cast<float>(items.width());
    const float h = static_cast<float>(items.height());
    int width = 240, height = 150;
    // With no items the width is 0 and the overview keeps 240 by 150. Items 400 by 100 give 240 by
    // 60; items 100 by 400 give fh 960, which is over 150, so fw = 150*100/400 = 37.5 and the size
    // is 37 by 150.
    if (w > 0) {
        float fw = 240, fh = 240 * h / w;
        if (fh > 150) {
            fw = 150 * w / h;
            fh = 150;
        }
        width = static_cast<int>(fw);
        height = static_cast<int>(fh);
    }
    setFixedSize(width, height);
}

void graphics_view_navigation::fit() {
    // The size is applied here as the paint would apply it, without painting
    // outside a paint event.
    apply_automatic_size();
    if (scene()) fitInView(scene()->itemsBoundingRect(), Qt::IgnoreAspectRatio);
}

void graphics_view_navigation::paintEvent(QPaintEvent* event) {
    if (!scene()) return;
    apply_automatic_size();

    QRect frame;
    if (view) {
        // The view's rectangle, less 2 px at top and left and larger margins at right and bottom,
        // goes to scene coordinates and then to overview coordinates; it is taken before painting
        // so the frame matches the view's current transform.
        const QRect visible(QPoint(2, 2), QPoint(view->width() - 9, view->height() - 19));
        frame = mapFromScene(view->mapToScene(visible).boundingRect()).boundingRect();
    }
    {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(graphics_view::background_brush(background_mode, background_texture));
        painter.setPen(Qt::NoPen);
        const QRectF content = view ? view->content_rect() : scene()->itemsBoundingRect();
        const QRect r = mapFromScene(content).boundingRect();
        // One pixel is taken off the width and height so the filled rectangle stays inside r.
        painter.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
        if (navigator_image) painter.drawImage(0, 0, *navigator_image);
    }
    // The scene's items paint over the background and navigator_image.
    QGraphicsView::paintEvent(event);
    if (!view) return;
    QPainter painter(viewport());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 150), 2));
    // A dark outline with a light one 2 px outside it keeps the frame visible on both light and
    // dark content.
    painter.drawRect(frame);
    painter.setPen(QPen(QColor(255, 255, 255, 150), 2));
    painter.drawRect(frame.adjusted(-2, -2, 2, 2));
}

void graphics_view_navigation::recentre(const QPoint& pos) {
    // The press position is mapped into scene coordinates and the view is centred there; nothing
    // happens once the view is gone.
    if (view) view->centerOn(mapToScene(pos));
}

void graphics_view_navigation::mousePressEvent(QMouseEvent* event) {
    QGraphicsView::mousePressEvent(event);
    recentre(event->pos());
}

void graphics_view_navigation::mouseMoveEvent(QMouseEvent* event) {
    QGraphicsView::mouseMoveEvent(event);
    // Only a drag with a button held recentres; hovering alone does not.
    if (event->buttons() != Qt::NoButton) recentre(event->pos());
}

}  // namespace kv
