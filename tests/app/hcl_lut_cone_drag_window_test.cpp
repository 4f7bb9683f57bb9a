// A point dragged in the cone editor's view changes the shown image at every step.
#include "main_window_fixture.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/widget_image_area.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QScrollArea>

namespace {

using cone_drag_in_window = main_window_fixture;

// Builds one mouse event at a viewport position, with its global position mapped from it, and
// delivers it synchronously with sendEvent.
void send_mouse(QWidget* to, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, pos, to->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
}

TEST_F(cone_drag_in_window, every_drag_step_changes_the_shown_image) {
    // A flat 64x48 image in one colour, so any change to the LUT shows at every pixel.
    load(flat_image(64, 48, QColor(200, 60, 60)));
    kv::hcl_lut_cone& editor = *window->cone;
    // The point sits on the image's own colour, so dragging it shifts that colour.
    auto point = std::make_shared<kv::hcl_lut_cone_item>(editor.cone, 200, 60, 60);
    editor.add(point, false);
    editor.scene->clearSelection();
    point->setSelected(true);
    window->right_panel->ensureWidgetVisible(editor.view);
    settle();
    QWidget* viewport = editor.view->viewport();
    // The press lands where the selected point is drawn, so the following moves drag it.
    QPoint at = editor.view->mapFromScene(point->scenePos());
    send_mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    settle();
    // Pixel (32, 24) is the image centre.
    const QPoint centre = viewport_position_of(QPointF(32, 24));
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        const QRgb before = view_pixel(centre);
        // Each step moves the cursor 2 pixels down with the left button held.
        at.ry() += 2;
        send_mouse(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        // settle_until may return without a change; the EXPECT below is what fails the step.
        settle_until([&] { return view_pixel(centre) != before; });
        EXPECT_NE(view_pixel(centre), before);
    }
    // The button is released so the drag ends before the fixture tears down.
    send_mouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    settle();
}

}  // namespace
