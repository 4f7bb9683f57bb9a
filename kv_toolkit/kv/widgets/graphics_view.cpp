/*
 * Extends QGraphicsView with wheel zoom about the cursor, held between 0.01 and 10; panning while
 * the space bar is held; a magnifier box; layered painting; and std::function hooks for mouse and
 * drop events. Every view shares one space-bar flag, which key events, focus loss and the
 * application going inactive update. view_chosen is emitted when the user moves the view by wheel,
 * scroll-bar action or hand drag. After each paint, the view asks its navigation overview to
 * repaint only when the visible area has changed.
 */
#include "kv/widgets/graphics_view.h"

#include "kv/image_crossbreed.h"
#include "kv/image_unified.h"
#include "kv/widgets/graphics_view_navigation.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

// The key release of a space bar held while the user switches windows goes
// elsewhere; without this every view would go on panning and ignore the wheel.
void clear_spacebar_when_inactive() {
    static bool connected = false;
    // Returns without marking itself done when there is no application yet, so a view built later
    // makes the connection; the connection is made once per process.
    if (connected || !qApp) return;
    connected = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) graphics_view::spacebar_pressed() = false;
    });
}

// A release this close to its press (in viewport pixels, along x plus along
// y) ends a click, not a drag.
bool within_click_distance(const QPoint& a, const QPoint& b) {
    // Manhattan distance: a press at (0, 0) and a release at (5, 4) sum to 9, which is a click;
    // (5, 5) sums to 10, which is a drag.
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()) <= 9;
}

QPoint scroll_position(const QAbstractScrollArea& area) {
    return QPoint(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value());
}

}  // namespace

graphics_view::graphics_view(QGraphicsScene* scene, bool zoom)
    : QGraphicsView(scene),
      zoom_enabled(zoom),
      background_texture(QStringLiteral(":/gui/graphics_view/background.png")) {
    // Wheel focus lets a click, a tab or a wheel turn give the view focus, so it receives the
    // space bar's press and release.
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    clear_spacebar_when_inactive();
    // Only a person's keys, clicks and drags on the scroll bars trigger
    // their actions; fits, centring and resizing set the values directly.
    // At this signal the bar's position is the new one and its value still
    // the old: an action at the end of the range moves nothing.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar] {
            if (bar->sliderPosition() != bar->value()) emit view_chosen();
        });
}

bool& graphics_view::spacebar_pressed() {
    static bool pressed = false;
    return pressed;
}

void graphics_view::setTransform(const QTransform& t, bool combine) {
    const double before = transform().m11();
    QGraphicsView::setTransform(t, combine);
    const double after = transform().m11();
    // Only a change of the horizontal scale m11 counts as a zoom change; a transform that only
    // moves the view emits nothing.
    if (after != before) emit zoom_level_changed(after);
}

pixel_argb graphics_view::rendered_pixel(const QPoint& pos) {
    // A 1 x 1 grab of what the viewport shows. A null grab gives opaque black, and any other
    // colour has its alpha forced to opaque.
    const QImage one = viewport()->grab(QRect(pos, QSize(1, 1))).toImage();
    if (one.isNull()) return pixel_argb(0xFF000000u);
    return pixel_argb(one.pixel(0, 0) | 0xFF000000u);
}

QBrush graphics_view::background_brush(char mode, const QImage& texture) {
    switch (mode) {
        case 0:
            return QBrush(texture);
        case 1:
            return QBrush(Qt::white);
        case 2:
            return QBrush(Qt::black);
        default:
            return QBrush(Qt::NoBrush);
    }
}

QRectF graphics_view::content_rect() const {
    if (content_rect_function) return content_rect_function();
    return scene() ? scene()->itemsBoundingRect() : QRectF();
}

void graphics_view::wheelEvent(QWheelEvent* event) {
    event->accept();
    // One wheel notch (120) gives 1.2 and minus one notch gives 0.8. A delta above 5400 is treated
    // as 1.2 and one below -540 as 0.8, which also keeps f positive.
    float f = static_cast<float>(event->angleDelta().y() / 600.0 + 1.0);
    if (f > 10) {
        f = 1.2f;
    } else if (f < 0.1f) {
        f = 0.8f;
    }
    // While space is held, the wheel goes only to space_wheel_function: there is no zoom and no
    // view_chosen.
    if (spacebar_pressed()) {
        if (space_wheel_function) space_wheel_function(f);
        return;
    }
    if (!zoom_enabled) return;

    const QPoint p = event->position().toPoint();
    // Keeps the scene point under the cursor in place: after scaling, q is where that point
    // landed, and centring on the centre shifted by q - p brings it back under p.
    const QPointF s = mapToScene(p);
    scale(f, f);
    const QPoint q = mapFromScene(s);
    const int a = verticalScrollBar()->isVisible() ? -5 : 0;
    const int b = horizontalScrollBar()->isVisible() ? -5 : 0;
    centerOn(mapToScene(QPoint(width() / 2 + q.x() - p.x() + a, height() / 2 + q.y() - p.y() + b)));

    QTransform t = transform();
    const double m = t.m11();
    bool limited = true;
    // Clamped after the scale: at 9, a 1.2 step gives 10.8, which is set back to 10. Only the
    // diagonal changes, so the other entries stay.
    if (m < 0) {
        t = QTransform();
    } else if (m < 0.01) {
        t.setMatrix(0.01, t.m12(), t.m13(), t.m21(), 0.01, t.m23(), t.m31(), t.m32(), t.m33());
    } else if (m > 10) {
        t.setMatrix(10, t.m12(), t.m13(), t.m21(), 10, t.m23(), t.m31(), t.m32(), t.m33());
    } else {
        limited = false;
    }
    if (limited) setTransform(t);
    if (zoom_function) zoom_function(static_cast<float>(transform().m11()));
    emit view_chosen();
}

void graphics_view::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) spacebar_pressed() = true;
    QGraphicsView::keyPressEvent(event);
}

void graphics_view::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat sends release and press pairs while the key is held; ignoring them keeps the
    // flag from turning off in between.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) spacebar_pressed() = false;
    QGraphicsView::keyReleaseEvent(event);
}

void graphics_view::focusOutEvent(QFocusEvent* event) {
    // The release of a space bar held now goes to another widget.
    spacebar_pressed() = false;
    QGraphicsView::focusOutEvent(event);
    emit focus_out(event);
}

void graphics_view::mousePressEvent(QMouseEvent* event) {
    // A press starts a new move history, and last_pos from here on is where a space-bar pan
    // measures from.
    cursor_pos_before = QPoint(0, 0);
    cursor_pos = cursor_pos_previous = event->pos();
    pixel_under_cursor = rendered_pixel(event->pos());
    last_pos[0] = event->pos().x();
    last_pos[1] = event->pos().y();
    if (event->button() == Qt::RightButton && right_button_function) right_button_function(true);
    QGraphicsView::mousePressEvent(event);
    if (press_function) press_function(event);
    if (activity_function) activity_function();
    press_pos = event->pos();
}

void graphics_view::mouseMoveEvent(QMouseEvent* event) {
    cursor_pos_before = cursor_pos_previous;
    cursor_pos_previous = cursor_pos;
    cursor_pos = event->pos();
    // A 5 x 5 sample centred on the cursor is grabbed on every move, whether the magnifier is on
    // or not; the viewport repaints only when it is on.
    magnifier_grab = viewport()->grab(QRect(cursor_pos.x() - 2, cursor_pos.y() - 2, 5, 5));
    if (magnifier) viewport()->update();

    if (spacebar_pressed()) {
        const int dx = last_pos[0] - event->pos().x();
        const int dy = last_pos[1] - event->pos().y();
        const float z = static_cast<float>(transform().m11());
        // Viewport pixels become scene units by dividing by the zoom; with Shift they are divided
        // by 10 more for fine panning.
        float fx = dx / z;
        float fy = dy / z;
        if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
            fx /= 10;
            fy /= 10;
            last_pos[0] -= static_cast<int>(std::trunc(fx) * z * 10);
            last_pos[1] -= static_cast<int>(std::trunc(fy) * z * 10);
        } else {
            // last_pos moves only by the whole units handed on, so the remainder carries over to
            // the next move: at zoom 2, a 5 px move pans 2 units and leaves 1 px.
            last_pos[0] -= static_cast<int>(std::trunc(fx) * z);
            last_pos[1] -= static_cast<int>(std::trunc(fy) * z);
        }
        if (pan_function) pan_function(static_cast<int>(std::trunc(fx)), static_cast<int>(std::trunc(fy)));
        viewport()->update();
        // A pan skips the hooks, the base handler and the last_pos update below.
        return;
    }

    pixel_under_cursor = rendered_pixel(event->pos());
    bool pass = true;
    // move_function can clear pass to keep the base handler, and with it the hand drag and the
    // scene items, from seeing this move.
    if (move_function) move_function(event, pass);
    if (activity_function) activity_function();
    if (pass) {
        const QPoint scrolled = scroll_position(*this);
        QGraphicsView::mouseMoveEvent(event);
        // The hand drag pans the view from the first pixel on, but a press
        // that wobbles within the click distance is still a click.
        if (scroll_position(*this) != scrolled && !within_click_distance(event->pos(), press_pos)) emit view_chosen();
    }
    last_pos[0] = event->pos().x();
    last_pos[1] = event->pos().y();
}

void graphics_view::mouseReleaseEvent(QMouseEvent* event) {
    pixel_under_cursor = rendered_pixel(event->pos());
    if (event->button() == Qt::RightButton && right_button_function) right_button_function(false);
    QGraphicsView::mouseReleaseEvent(event);
    if (release_function) release_function(event);
    // click_function fires only when the release lies within the click distance of press_pos,
    // whichever button was used.
    if (click_function && within_click_distance(event->pos(), press_pos)) click_function(event);
    if (activity_function) activity_function();
}

void graphics_view::leaveEvent(QEvent* event) {
    QGraphicsView::leaveEvent(event);
    viewport()->update();
}

void graphics_view::paintEvent(QPaintEvent* event) {
    if (!scene()) return;
    {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        if (paint_under_function) paint_under_function(painter);
        painter.setBrush(background_brush(background_mode, background_texture));
        painter.setPen(Qt::NoPen);
        // The background covers the content rectangle mapped to viewport pixels. The layers go in
        // this order: the under hook, the background, viewport_image, the scene, then the over
        // hook and the magnifier.
        const QRect r = mapFromScene(content_rect()).boundingRect();
        const QRect opaque = viewport_image ? viewport_image_opaque & viewport_image->rect() : QRect();
        if (opaque.isEmpty()) {
            painter.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
            if (viewport_image) painter.drawImage(0, 0, *viewport_image);
        } else {
            // Nothing under the opaque pixels shows, and the transparent ones
            // change nothing: the background around them, then the opaque
            // rectangle as a plain copy of the same bytes (a large view
            // spent most of its paint blending what this copies).
            painter.save();
            painter.setClipRegion(QRegion(viewport()->rect()).subtracted(opaque));
            painter.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
            painter.restore();
            // Wraps viewport_image's bytes as RGB32, which reads each 32-bit pixel with its alpha
            // ignored, so drawing the image copies rather than blends.
            const QImage plain(viewport_image->constBits(), viewport_image->width(), viewport_image->height(),
                               viewport_image->bytesPerLine(), QImage::Format_RGB32);
            painter.drawImage(opaque.topLeft(), plain, opaque);
        }
    }
    QGraphicsView::paintEvent(event);
    {
        QPainter painter(viewport());
        if (paint_over_function) paint_over_function(painter);
        if (magnifier && cursor_pos.x() >= 0 && cursor_pos.x() <= width() && cursor_pos.y() >= 0 &&
            cursor_pos.y() <= height())
            paint_magnifier(painter);
    }
    // The overview draws this view's visible area: it needs a new paint only
    // when that moved. (Asking at every paint made every paint of the view
    // cost a second paint of the overview in the next frame.)
    if (navigation) {
        const navigation_state now{viewportTransform(), size(), viewport()->size(), content_rect()};
        if (!painted_for_navigation || !(*painted_for_navigation == now)) {
            painted_for_navigation = now;
            navigation->viewport()->update();
        }
    }
}

void graphics_view::paint_magnifier(QPainter& painter) {
    // The box goes 10 px right of and below the cursor, unless that comes within 100 px of the far
    // edge; then it goes 90 px before it. With width 800, x = 750 gives 660.
    const auto corner = [](int cursor, int extent) { return cursor + 10 > extent - 100 ? cursor - 90 : cursor + 10; };
    const QPoint c(corner(cursor_pos.x(), viewport()->width()), corner(cursor_pos.y(), viewport()->height()));

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRect(c.x(), c.y(), 74, 74), 10, 10);

    const QPixmap pixmap = magnifier_pixmap_function ? magnifier_pixmap_function() : magnifier_grab;
    image_unified<image_crossbreed> sample;
    sample.image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const pixel_argb average = sample.average_color();
    magnifier_color = QColor(average.r(), average.g(), average.b());

    painter.setPen(QPen(magnifier_color, 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRect(c.x() + 5, c.y() + 5, 64, 64), 5, 5);
    painter.drawPixmap(QRect(c.x() + 10, c.y() + 10, 55, 55), pixmap);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black));
    // The 5 x 5 grab fills 55 px, 11 per pixel, so lines at 10 + 11k separate the cells.
    for (int k : {20, 31, 42, 53, 64}) {
        painter.drawLine(c.x() + k, c.y() + 10, c.x() + k, c.y() + 64);
        painter.drawLine(c.x() + 10, c.y() + k, c.x() + 64, c.y() + k);
    }
}

void graphics_view::dragEnterEvent(QDragEnterEvent* event) {
    if (drop_function) {
        // With a drop hook, every drag is accepted; without one, the base decides.
        event->acceptProposedAction();
    } else {
        QGraphicsView::dragEnterEvent(event);
    }
}

void graphics_view::dropEvent(QDropEvent* event) {
    if (drop_function) {
        drop_function(event);
    } else {
        QGraphicsView::dropEvent(event);
    }
}

}  // namespace kv
