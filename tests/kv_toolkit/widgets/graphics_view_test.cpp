// The zoomable viewport and its overview, fed with real wheel, key and mouse
// events on a scene of known colours.
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/graphics_view_navigation.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// QTest's move goes through the cursor; these tests need the event itself,
// with the buttons held and the keyboard modifiers of the moment.
void move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
    // A move changes no button, so the button argument is NoButton while held carries the buttons
    // kept down. sendEvent delivers the event at once.
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, held, QGuiApplication::keyboardModifiers());
    QApplication::sendEvent(w, &e);
}

// A 2000 x 2000 scene: four coloured quarters of 1000 x 1000.
struct scene_fixture {
    // The scene is declared before the view, so the view, which shows this scene, is destroyed
    // first.
    QGraphicsScene scene;
    std::unique_ptr<kv::graphics_view> view;
    scene_fixture() {
        // Quarter i sits at x = (i % 2) × 1000 and y = (i / 2) × 1000. So red is top left, green
        // top right, blue bottom left and yellow bottom right.
        const QColor colours[] = {QColor(200, 10, 10), QColor(10, 200, 10), QColor(10, 10, 200), QColor(220, 220, 20)};
        for (int i = 0; i < 4; ++i) {
            auto* r = scene.addRect(QRectF((i % 2) * 1000, (i / 2) * 1000, 1000, 1000), Qt::NoPen, colours[i]);
            r->setZValue(1);
        }
        view = std::make_unique<kv::graphics_view>(&scene, true);
        view->setFrameShape(QFrame::NoFrame);
        view->background_mode = 3;
        view->resize(400, 300);
        view->show();
        // A view that never shows would fail the checks below for another reason.
        if (!QTest::qWaitForWindowExposed(view.get())) ADD_FAILURE() << "the view was never exposed";
        // spacebar_pressed is one flag shared by every view. It is cleared both here and in the
        // destructor, so a test that ends with space held does not leak into the next one.
        kv::graphics_view::spacebar_pressed() = false;
    }
    ~scene_fixture() { kv::graphics_view::spacebar_pressed() = false; }
    // The angle delta goes to the viewport and defaults to its centre, (200, 150) of 400 x 300.
    void wheel(int delta, QPoint at = QPoint(200, 150)) {
        QWheelEvent e(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(0, 0), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    }
    // set_scale replaces the whole transform, and zoom reads only its horizontal scale.
    void set_scale(double s) { view->setTransform(QTransform::fromScale(s, s)); }
    double zoom() const { return view->transform().m11(); }
};

TEST(graphics_view, wheel_delta_gives_the_zoom_factor) {
    struct row {
        int delta;
        double factor;
    };
    // Only exactly 5400 and −540 give the factors 10 and 0.1. Every other delta gives 1.2 or 0.8
    // by its sign alone. Starting from 0.5 keeps each result, from 0.05 to 5, inside the zoom
    // limits.
    const row rows[] = {{120, 1.2}, {-120, 0.8}, {5400, 10}, {5401, 1.2}, {-540, 0.1}, {-541, 0.8}, {-3000, 0.8}};
    for (const row& r : rows) {
        scene_fixture f;
        f.set_scale(0.5);
        f.wheel(r.delta);
        EXPECT_NEAR(f.zoom(), 0.5 * r.factor, 1e-6) << r.delta;
        // Checking m22 as well shows that the zoom stays uniform.
        EXPECT_NEAR(f.view->transform().m22(), 0.5 * r.factor, 1e-6) << r.delta;
    }
}

// The wheel is turned off-centre at (120, 90), and the scene point under it stays within 6 pixels
// of that spot.
TEST(graphics_view, zoom_keeps_the_scene_point_under_the_mouse) {
    scene_fixture f;
    f.view->setTransform(QTransform::fromScale(0.5, 0.5));
    f.view->centerOn(1000, 1000);
    const QPoint at(120, 90);
    const QPointF before = f.view->mapToScene(at);
    f.wheel(120, at);
    // Within the few pixels the scroll bars' allowance moves it.
    const QPoint now = f.view->mapFromScene(before);
    EXPECT_NEAR(now.x(), at.x(), 6);
    EXPECT_NEAR(now.y(), at.y(), 6);
}

TEST(graphics_view, limits_snap_and_signal_the_limit_while_inside_only_the_hook_hears) {
    struct row {
        double start;
        int delta;
        double expected;
        bool signal;
    };
    // The limits are 0.01 and 10. For example, 5 × 10 = 50 snaps to 10, 10 × 1.2 = 12 snaps back
    // to 10, and 0.02 × 0.1 = 0.002 snaps to 0.01. Only a snap emits the signal, while the hook
    // hears every zoom.
    const row rows[] = {
        {5, 5400, 10, true},       // 50 snaps to 10
        {10, 120, 10, true},       // already at the top: 12 snaps back, the signal again carries 10
        {0.02, -540, 0.01, true},  // 0.002 snaps to 0.01
        {1, 120, 1.2, false},     {1, -120, 0.8, false},
    };
    for (const row& r : rows) {
        scene_fixture f;
        f.set_scale(r.start);
        QSignalSpy spy(f.view.get(), &kv::graphics_view::zoom_level_changed);
        std::vector<float> heard;
        f.view->zoom_function = [&](float z) { heard.push_back(z); };
        f.wheel(r.delta);
        EXPECT_NEAR(f.zoom(), r.expected, 1e-6) << r.start << " " << r.delta;
        // ASSERT stops the row before spy.at(0) is read when no signal came.
        ASSERT_EQ(spy.count(), r.signal ? 1 : 0) << r.start << " " << r.delta;
        if (r.signal) {
            EXPECT_NEAR(spy.at(0).at(0).toDouble(), r.expected, 1e-9);
        }
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_NEAR(heard[0], r.expected, 1e-6);
    }
}

// With zoom_enabled off, the wheel neither zooms nor scrolls.
TEST(graphics_view, zoom_off_ignores_the_wheel) {
    scene_fixture f;
    f.view->zoom_enabled = false;
    f.set_scale(0.5);
    const int scroll = f.view->verticalScrollBar()->value();
    f.wheel(-120);
    EXPECT_DOUBLE_EQ(f.zoom(), 0.5);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), scroll);
}

// While space is held, the wheel goes only to space_wheel_function: −120 gives 0.8 and 240 gives
// 1.4. Zoom and both scroll bars stay where they were.
TEST(graphics_view, space_bar_turns_the_wheel_into_a_hook_and_stops_scrolling) {
    scene_fixture f;
    f.set_scale(0.5);
    QTest::keyPress(f.view.get(), Qt::Key_Space);
    ASSERT_TRUE(kv::graphics_view::spacebar_pressed());
    std::vector<float> heard;
    f.view->space_wheel_function = [&](float v) { heard.push_back(v); };
    const int v = f.view->verticalScrollBar()->value();
    const int h = f.view->horizontalScrollBar()->value();
    f.wheel(-120);
    f.wheel(240);
    EXPECT_DOUBLE_EQ(f.zoom(), 0.5);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), v);
    EXPECT_EQ(f.view->horizontalScrollBar()->value(), h);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FLOAT_EQ(heard[0], 0.8f);
    EXPECT_FLOAT_EQ(heard[1], 1.4f);
    QTest::keyRelease(f.view.get(), Qt::Key_Space);
    EXPECT_FALSE(kv::graphics_view::spacebar_pressed());
}

TEST(graphics_view, space_bar_pans_in_whole_scene_units_and_keeps_the_remainder) {
    struct row {
        double zoom;
        bool shift;
        int move_x, move_y;  // mouse movement from (200, 150)
        int pan_x, pan_y;    // handed to pan_function
        int last_x, last_y;  // last_pos afterwards
    };
    // The movement is divided by the zoom, and by 10 more with shift. Whole units go to
    // pan_function with the sign flipped, and last_pos advances only by the pixels used. For
    // example, −7 px at zoom 2 is 3.5 units; 3 are handed on, 6 px are used, and last_x becomes
    // 194.
    const row rows[] = {
        {2, false, -7, 0, 3, 0, 194, 150},  // 3.5 units: 3 handed on, one pixel stays
        {1, false, 5, -4, -5, 4, 205, 146},
        {1, true, -25, 0, 2, 0, 180, 150},    // ten times finer: 2.5 -> 2, 20 pixels used
        {0.5, true, 0, -47, 0, 9, 200, 105},  // 47 / 0.5 / 10 = 9.4 -> 9, 45 pixels used
    };
    for (const row& r : rows) {
        scene_fixture f;
        f.set_scale(r.zoom);
        f.view->setFocus();
        // The button is pressed before space, so the following move arrives as a drag with the
        // left button held.
        QTest::mousePress(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        QTest::keyPress(f.view.get(), Qt::Key_Space);
        if (r.shift) QTest::keyPress(f.view.get(), Qt::Key_Shift, Qt::ShiftModifier);
        std::vector<std::pair<int, int>> pans;
        f.view->pan_function = [&](int x, int y) { pans.emplace_back(x, y); };
        bool moved_through = false;
        f.view->move_function = [&](QMouseEvent*, bool&) { moved_through = true; };
        const QPointF centre = f.view->mapToScene(f.view->viewport()->rect().center());
        move(f.view->viewport(), QPoint(200 + r.move_x, 150 + r.move_y), Qt::LeftButton);
        ASSERT_EQ(pans.size(), 1u) << r.zoom;
        EXPECT_EQ(pans[0], std::make_pair(r.pan_x, r.pan_y)) << r.zoom << " shift " << r.shift;
        EXPECT_EQ(f.view->last_pos[0], r.last_x) << r.zoom << " shift " << r.shift;
        EXPECT_EQ(f.view->last_pos[1], r.last_y) << r.zoom << " shift " << r.shift;
        // While panning, move_function is skipped and the view's centre does not move.
        EXPECT_FALSE(moved_through);
        // The drag did not reach the hand-drag scrolling.
        EXPECT_EQ(f.view->mapToScene(f.view->viewport()->rect().center()), centre);
        if (r.shift) QTest::keyRelease(f.view.get(), Qt::Key_Shift);
        QTest::keyRelease(f.view.get(), Qt::Key_Space);
        QTest::mouseRelease(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200 + r.move_x, 150 + r.move_y));
    }
}

// FocusOut clears the shared space flag and emits focus_out once. After that, a plain move reaches
// move_function again.
TEST(graphics_view, losing_focus_ends_panning) {
    scene_fixture f;
    QTest::keyPress(f.view.get(), Qt::Key_Space);
    ASSERT_TRUE(kv::graphics_view::spacebar_pressed());
    QSignalSpy spy(f.view.get(), &kv::graphics_view::focus_out);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.view.get(), &out);
    EXPECT_FALSE(kv::graphics_view::spacebar_pressed());
    EXPECT_EQ(spy.count(), 1);
    // A plain move now goes the normal way again.
    bool moved_through = false;
    f.view->move_function = [&](QMouseEvent*, bool&) { moved_through = true; };
    move(f.view->viewport(), QPoint(50, 60));
    EXPECT_TRUE(moved_through);
}

TEST(graphics_view, switching_to_another_application_ends_panning) {
    scene_fixture f;
    QTest::keyPress(f.view.get(), Qt::Key_Space);
    ASSERT_TRUE(kv::graphics_view::spacebar_pressed());
    // Emitting the application's inactive state is enough on its own to clear the flag.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(kv::graphics_view::spacebar_pressed());
}

TEST(graphics_view, a_release_close_to_the_press_is_a_click) {
    struct row {
        int dx, dy;
        bool click;
    };
    // A release counts as a click when |dx| + |dy| is below 10. For example, (4, −5) = 9 is a
    // click, while (5, 5) = 10 and (−6, −4) = 10 are not. The press and release hooks run once
    // either way.
    const row rows[] = {{0, 0, true},   {9, 0, true},  {4, -5, true},  {0, 9, true},
                        {10, 0, false}, {5, 5, false}, {-6, -4, false}};
    for (const row& r : rows) {
        scene_fixture f;
        int clicks = 0, releases = 0, presses = 0, activity = 0;
        f.view->click_function = [&](QMouseEvent*) { ++clicks; };
        f.view->release_function = [&](QMouseEvent*) { ++releases; };
        f.view->press_function = [&](QMouseEvent*) { ++presses; };
        f.view->activity_function = [&] { ++activity; };
        QTest::mousePress(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseRelease(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100 + r.dx, 100 + r.dy));
        EXPECT_EQ(clicks, r.click ? 1 : 0) << r.dx << "," << r.dy;
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(releases, 1);
        EXPECT_GE(activity, 2);
    }
}

// The right button reports true on press and false on release. The later left click adds nothing.
TEST(graphics_view, right_button_reports_press_and_release) {
    scene_fixture f;
    std::vector<bool> heard;
    f.view->right_button_function = [&](bool down) { heard.push_back(down); };
    QTest::mousePress(f.view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    QTest::mouseRelease(f.view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(graphics_view, pixel_under_cursor_is_the_drawn_colour) {
    scene_fixture f;
    // At 0.1 the scene is 200 x 200 pixels, which fits in 400 x 300, so every quarter centre is on
    // screen.
    f.set_scale(0.1);  // the whole scene (200 x 200 pixels) is visible
    f.view->centerOn(1000, 1000);
    const QImage drawn = f.view->viewport()->grab().toImage();
    const QPoint quarter_points[] = {f.view->mapFromScene(500, 500), f.view->mapFromScene(1500, 500),
                                     f.view->mapFromScene(500, 1500), f.view->mapFromScene(1500, 1500)};
    const QRgb expected[] = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200), qRgb(220, 220, 20)};
    for (int i = 0; i < 4; ++i) {
        const QPoint p = quarter_points[i];
        move(f.view->viewport(), p);
        // Alpha is forced to 0xFF on both sides, so only the colour is compared, against both the
        // fixture colour and the drawn pixel.
        EXPECT_EQ(f.view->pixel_under_cursor.value, expected[i] | 0xFF000000u) << i;
        EXPECT_EQ(f.view->pixel_under_cursor.value, drawn.pixel(p) | 0xFF000000u) << i;
    }
    // A press takes the colour as well, and the 5 x 5 grab shows it.
    QTest::mousePress(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, quarter_points[0]);
    EXPECT_EQ(f.view->pixel_under_cursor.value, expected[0] | 0xFF000000u);
    move(f.view->viewport(), quarter_points[1], Qt::LeftButton);
    // A move with the left button held takes a 5 x 5 grab, and its centre pixel (2, 2) is the
    // pixel under the cursor.
    EXPECT_EQ(f.view->magnifier_grab.size(), QSize(5, 5));
    EXPECT_EQ(f.view->magnifier_grab.toImage().pixel(2, 2) | 0xFF000000u, expected[1] | 0xFF000000u);
}

TEST(graphics_view, background_fills_the_content_rectangle_under_the_scene) {
    QGraphicsScene scene;
    scene.addRect(QRectF(0, 0, 100, 100), Qt::NoPen, Qt::NoBrush);  // transparent content
    kv::graphics_view view(&scene, true);
    view.setStyleSheet("background:rgb(30,30,30);");
    view.resize(300, 300);
    view.setSceneRect(-100, -100, 300, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    struct row {
        char mode;
        QRgb inside;
    };
    // Inside the content, mode 1 is white, mode 2 black and mode 7 the sheet colour. Outside it,
    // at scene (−50, −50), every mode shows the sheet colour.
    const row rows[] = {{1, qRgb(255, 255, 255)}, {2, qRgb(0, 0, 0)}, {7, qRgb(30, 30, 30)}};
    for (const row& r : rows) {
        view.background_mode = r.mode;
        const QImage shot = view.viewport()->grab().toImage();
        const QPoint inside = view.mapFromScene(50, 50);
        const QPoint outside = view.mapFromScene(-50, -50);
        EXPECT_EQ(shot.pixel(inside), r.inside) << int(r.mode);
        EXPECT_EQ(shot.pixel(outside), qRgb(30, 30, 30)) << int(r.mode);
    }
    // Mode 0 tiles the texture; a content rectangle from the hook limits the fill.
    view.background_mode = 1;
    // The hook limits the fill to the left half: x 25 is white and x 75 shows the sheet colour.
    view.content_rect_function = [] { return QRectF(0, 0, 50, 100); };
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(view.mapFromScene(25, 50)), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(view.mapFromScene(75, 50)), qRgb(30, 30, 30));
}

TEST(graphics_view, an_opaque_rectangle_of_the_viewport_image_paints_as_the_blend_would) {
    QGraphicsScene scene;
    scene.addRect(QRectF(0, 0, 200, 150), Qt::NoPen, Qt::NoBrush);
    kv::graphics_view view(&scene, true);
    view.setFrameShape(QFrame::NoFrame);
    view.setStyleSheet("background:rgb(30,30,30);");
    view.resize(300, 240);
    view.setSceneRect(-50, -45, 300, 240);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Transparent everywhere but the opaque rectangle over the content.
    QImage shown(view.viewport()->size(), QImage::Format_ARGB32);
    // Zero makes every pixel fully transparent outside the opaque rectangle.
    shown.fill(0u);
    const QRect opaque = view.mapFromScene(QRectF(10, 5, 150, 120)).boundingRect();
    for (int y = opaque.top(); y <= opaque.bottom(); ++y)
        for (int x = opaque.left(); x <= opaque.right(); ++x) shown.setPixel(x, y, qRgba(x % 256, y % 256, 77, 255));
    view.viewport_image = &shown;
    for (char mode : {char(0), char(1), char(3)}) {
        view.background_mode = mode;
        view.viewport_image_opaque = QRect();
        const QImage blended = view.viewport()->grab().toImage();
        view.viewport_image_opaque = opaque;
        const QImage copied = view.viewport()->grab().toImage();
        EXPECT_EQ(copied, blended) << "background mode " << int(mode);
        EXPECT_EQ(copied.pixel(opaque.center()), shown.pixel(opaque.center()));
    }
    // The view holds a raw pointer to the local image, so it is cleared here, before shown is
    // destroyed.
    view.viewport_image = nullptr;
}

TEST(graphics_view, the_overview_paints_again_only_when_the_view_moved) {
    scene_fixture f;
    f.set_scale(0.5);
    kv::graphics_view_navigation overview(f.view.get(), true);
    overview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
    struct paint_counter : QObject {
        int paints = 0;
        // The filter counts paints and returns false, so the paint still happens.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    overview.viewport()->installEventFilter(&counter);
    // The first repaint and processEvents let pending paints run before the counter is zeroed.
    // Only the paints caused by the change are counted.
    const auto paints_after = [&](const std::function<void()>& change) {
        f.view->viewport()->repaint();
        QCoreApplication::processEvents();
        counter.paints = 0;
        change();
        f.view->viewport()->repaint();
        QCoreApplication::processEvents();
        return counter.paints;
    };
    EXPECT_EQ(paints_after([] {}), 0) << "a paint of the view alone";
    EXPECT_GE(
        paints_after([&] { f.view->horizontalScrollBar()->setValue(f.view->horizontalScrollBar()->value() + 40); }), 1)
        << "a pan";
    EXPECT_GE(paints_after([&] { f.set_scale(0.6); }), 1) << "a zoom";
    EXPECT_GE(paints_after([&] { f.view->resize(380, 300); }), 1) << "a resize";
    overview.viewport()->removeEventFilter(&counter);
}

TEST(graphics_view, magnifier_flips_at_the_right_and_bottom_edges) {
    struct row {
        QPoint cursor;
        QPoint corner;
    };
    // Viewport 400 x 300: flipped when cursor + 10 > extent - 100.
    const row rows[] = {{{50, 50}, {60, 60}},
                        {{290, 190}, {300, 200}},   // exactly at the edge: not flipped
                        {{291, 50}, {201, 60}},     // right edge
                        {{50, 191}, {60, 101}},     // bottom edge
                        {{350, 250}, {260, 160}}};  // both
    for (const row& r : rows) {
        scene_fixture f;
        // With the scroll bars off, the viewport is exactly 400 x 300, as the edge arithmetic
        // needs.
        f.view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        f.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ASSERT_EQ(f.view->viewport()->size(), QSize(400, 300));
        QPixmap green(5, 5);
        green.fill(QColor(0, 255, 0));
        // green lives for the whole row, so the capture by reference stays valid while the move
        // paints.
        f.view->magnifier_pixmap_function = [&] { return green; };
        f.view->magnifier = true;
        move(f.view->viewport(), r.cursor);
        const QImage shot = f.view->viewport()->grab().toImage();
        const QPoint c = r.corner;
        EXPECT_EQ(shot.pixel(c + QPoint(15, 15)), qRgb(0, 255, 0)) << r.cursor.x() << "," << r.cursor.y();
        EXPECT_EQ(shot.pixel(c + QPoint(20, 15)), qRgb(0, 0, 0)) << "grid line";
        EXPECT_EQ(shot.pixel(c + QPoint(1, 37)), qRgb(0, 0, 0)) << "black frame";
        EXPECT_EQ(f.view->magnifier_color, QColor(0, 255, 0));
        // The pixmap is one colour, so its average, shown in the ring and in magnifier_color, is
        // that green.
        EXPECT_EQ(shot.pixel(c + QPoint(5, 37)), qRgb(0, 255, 0)) << "ring in the average colour";
    }
}

TEST(graphics_view, overview_sizes_itself_by_the_items) {
    struct row {
        QRectF item;  // empty: no item
        QSize size;
    };
    // The overview fits the item's shape into 240 x 150. A 2:1 item gives 240 x 120, a square 150
    // x 150, and 3:2 gives 225 x 150. An empty scene gives the full 240 x 150.
    const row rows[] = {{QRectF(), QSize(240, 150)},
                        {QRectF(0, 0, 100, 50), QSize(240, 120)},
                        {QRectF(0, 0, 100, 100), QSize(150, 150)},
                        {QRectF(0, 0, 300, 200), QSize(225, 150)}};
    for (const row& r : rows) {
        QGraphicsScene scene;
        if (!r.item.isNull()) scene.addRect(r.item, Qt::NoPen, Qt::red);
        kv::graphics_view view(&scene, true);
        kv::graphics_view_navigation overview(&view, false);
        // Building the overview sets the view's navigation pointer to it.
        EXPECT_EQ(view.navigation, &overview);
        overview.fit();
        EXPECT_EQ(overview.size(), r.size) << r.item.width() << "x" << r.item.height();
    }
    QGraphicsScene scene;
    kv::graphics_view view(&scene, true);
    kv::graphics_view_navigation fixed(&view, true);
    EXPECT_EQ(fixed.size(), QSize(240, 150));
}

TEST(graphics_view, overview_style_sheet_carries_the_background_colour) {
    QGraphicsScene scene;
    kv::graphics_view view(&scene, true);
    kv::graphics_view_navigation overview(&view, true);
    // The sheet is trimmed, closed with a semicolon and followed by the rgba background colour.
    overview.set_style_sheet("  border: 2px solid red  ");
    overview.set_background_color(QColor(64, 64, 64));
    EXPECT_EQ(overview.styleSheet(), "border: 2px solid red;background-color: rgba(64, 64, 64, 255);");
}

TEST(graphics_view, pressing_in_the_overview_recentres_the_view) {
    scene_fixture f;
    f.set_scale(1);
    kv::graphics_view_navigation overview(f.view.get(), true);
    overview.show();
    overview.fit();
    // At scale 1 the view shows 400 x 300 of the scene. Centring it on (1500, 500) keeps it inside
    // the 2000 x 2000 scene, so the press can land close to that point.
    const QPoint target = overview.mapFromScene(1500, 500);
    QTest::mousePress(overview.viewport(), Qt::LeftButton, Qt::NoModifier, target);
    const QPointF centre = f.view->mapToScene(f.view->viewport()->rect().center());
    EXPECT_NEAR(centre.x(), 1500, 20);
    EXPECT_NEAR(centre.y(), 500, 20);
    QTest::mouseRelease(overview.viewport(), Qt::LeftButton, Qt::NoModifier, target);
}

// Neither partner owns the other: painting after either is gone must not
// reach freed memory (the sanitizer build checks this).
TEST(graphics_view, either_partner_may_go_first) {
    {
        scene_fixture f;
        auto* overview = new kv::graphics_view_navigation(f.view.get(), false);
        overview->show();
        // Deleting the overview clears the view's navigation pointer, and the view still paints.
        delete overview;
        EXPECT_EQ(f.view->navigation, nullptr);
        EXPECT_FALSE(f.view->viewport()->grab().isNull());
    }
    {
        QGraphicsScene scene;
        scene.addRect(QRectF(0, 0, 100, 50), Qt::NoPen, Qt::red);
        auto* view = new kv::graphics_view(&scene, true);
        kv::graphics_view_navigation overview(view, false);
        overview.show();
        // Deleting the view clears the overview's view pointer. Painting, fit and a click must
        // then work without it.
        delete view;
        EXPECT_EQ(overview.view, nullptr);
        EXPECT_FALSE(overview.viewport()->grab().isNull());
        overview.fit();
        QTest::mouseClick(overview.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    }
}

}  // namespace
