/*
 * Builds a test scene for the cone: a huvola item owned by a QGraphicsScene and shown in a
 * frameless, scroll-bar-free view of 440 x 338, so that at zoom 1 a scene point lands on the same
 * view pixel. recording_editor answers the items' questions about values, zoom and radius
 * controls, and reads the zoom from the view it is handed in the constructor. Points are shared
 * pointers handed to the cone's list and taken out of both the scene and the list again. render
 * makes every paint run, and settle lets queued work such as deferred deletions happen.
 */
#include "cone_scene.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

namespace cone_test {

// Each cone_value maps to its own field; source_chroma and any value not listed fall through to
// the last return.
float& recording_editor::value(kv::cone_value which) {
    switch (which) {
        case kv::cone_value::target_hue:
            return target_hue;
        case kv::cone_value::target_luminance:
            return target_luminance;
        case kv::cone_value::target_chroma:
            return target_chroma;
        case kv::cone_value::source_hue:
            return source_hue;
        case kv::cone_value::source_luminance:
            return source_luminance;
        case kv::cone_value::source_chroma:
            break;
    }
    return source_chroma;
}

// m11 is the horizontal scale, so a view set with QTransform::fromScale(3, 3) gives 3. Without a
// view it gives 1.
double recording_editor::cone_view_scale() const {
    return view ? view->transform().m11() : 1.0;
}

// Counts the calls and keeps only the last argument.
void recording_editor::show_radius_controls(bool auto_radius) {
    ++radius_control_calls;
    radius_controls_auto = auto_radius;
}

QPixmap plain_pixmap(QColor fill) {
    QPixmap p(440, 338);
    p.fill(fill);
    return p;
}

QPixmap cone_pixmap() {
    return QPixmap(":/gui/huvola/huvola.png");
}

// The scene takes ownership of the cone through addItem. A fixed scene rect matching the view's
// fixed size keeps scene and view pixels aligned.
cone_scene::cone_scene(const QPixmap& pixmap) : cone(new kv::huvola(pixmap, &editor)) {
    scene.addItem(cone);
    scene.setSceneRect(0, 0, 440, 338);
    view = std::make_unique<QGraphicsView>(&scene);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setDragMode(QGraphicsView::NoDrag);
    view->setFixedSize(440, 338);
    view->setBackgroundBrush(Qt::black);
    editor.view = view.get();
    view->show();
    cone->on_change = [this] { calls += "cone "; };
}

// The view member is destroyed before the scene.
cone_scene::~cone_scene() {
    // The points may outlive the scene in the test's hands; the markers that
    // left wait in the event loop.
    settle();
}

std::shared_ptr<kv::hcl_lut_cone_item> cone_scene::add(int r, int g, int b, bool selected) {
    auto point = std::make_shared<kv::hcl_lut_cone_item>(cone, r, g, b);
    point->on_change = [this] { calls += "point "; };
    cone->add(point, true);
    if (selected) point->setSelected(true);
    return point;
}

// The scene is checked first, because after a scene clear the point is no longer in it. The
// caller's pointer keeps the point alive after it is erased from the list.
void cone_scene::remove(const std::shared_ptr<kv::hcl_lut_cone_item>& point) {
    if (point->scene()) point->scene()->removeItem(point.get());
    auto& list = cone->points;
    list.erase(std::remove(list.begin(), list.end(), point), list.end());
}

void cone_scene::remove_all() {
    for (const auto& point : cone->points)
        if (point->scene()) point->scene()->removeItem(point.get());
    cone->points.clear();
}

// Converting to RGB32 drops alpha, so pixels compare equal to plain qRgb values.
QImage cone_scene::render() {
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The posting and processing run three times, so work queued while earlier work runs also gets
// done.
void cone_scene::settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QPoint cone_scene::at(const QGraphicsItem* item) const {
    return view->mapFromScene(item->scenePos());
}

void cone_scene::press(QPoint p, Qt::KeyboardModifiers m) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, m, p);
}

// The event is built by hand so that it carries the left button as held, together with the given
// modifiers.
void cone_scene::move(QPoint p, Qt::KeyboardModifiers m) {
    QWidget* vp = view->viewport();
    QMouseEvent e(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, m);
    QApplication::sendEvent(vp, &e);
}

void cone_scene::release(QPoint p, Qt::KeyboardModifiers m) {
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, m, p);
}

// Only the moves carry m; press and release use no modifiers. For example, from (10, 10) with by
// (5, 0) and 3 steps, moves go to x = 15, 20 and 25, and the release is at (25, 10). With 0 steps
// the release is at from.
void cone_scene::drag(QPoint from, QPoint by, int steps, Qt::KeyboardModifiers m) {
    press(from);
    QPoint p = from;
    for (int i = 0; i < steps; ++i) {
        p += by;
        move(p, m);
    }
    release(p);
}

// Integer mean, so pure red (255, 0, 0) gives 85.
int brightness(QRgb p) {
    return (qRed(p) + qGreen(p) + qBlue(p)) / 3;
}

}  // namespace cone_test
