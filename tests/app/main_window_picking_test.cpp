// Taking colours from the views, the V key, and files that arrive by the
// file-open request or a drop.
#include "main_window_fixture.h"

#include "hv_widget_image_area.h"
#include "test_support.h"

#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QFileOpenEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <vector>

namespace {

using picking = main_window_fixture;

// Compared through rgb(), which is opaque, as the view's pixels are for a flat opaque image.
const QColor original(200, 100, 50);

// A flat image, graded brighter so that original and look differ.
void load_graded(main_window_fixture& f, MainWindow& w) {
    // Loads without settling; each caller settles and then waits for the graded render.
    w.image_area->load_image(flat_image(400, 300, original));
    // Moves the luminance fader so that the view's look differs from the unedited pixels.
    w.fader_luminance->set_value(6250, true);
    (void)f;
}

TEST_F(picking, with_show_original_a_click_hands_over_the_unedited_colour) {
    load_graded(*this, *window);
    settle();
    const QPoint centre = viewport_position_of(QPointF(200, 150));
    // The grade reaches the view some event rounds after the load, so the test waits for it before
    // it reads the graded colour.
    settle_until([&] { return view_pixel(centre) != original.rgb(); });
    const QRgb graded = view_pixel(centre);
    ASSERT_NE(graded, original.rgb());

    std::vector<kv::pixel_argb> picked;
    // With true, picking also shows the original: the eye button is checked and the mode is 1.
    window->pick_color([&](kv::pixel_argb c) { picked.push_back(c); }, true);
    EXPECT_TRUE(window->image_area->button_eye->isChecked());
    EXPECT_EQ(window->picking_mode, 1);
    QTest::mouseClick(window->image_area->view->view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // Waits for both the callback and the return of the graded look, which come on separate
    // rounds.
    settle_until([&] { return !picked.empty() && view_pixel(centre) == graded; });

    ASSERT_EQ(picked.size(), 1u);
    // The colour handed over is the unedited one with full alpha, not the graded colour the view
    // showed.
    EXPECT_EQ(picked[0].value, kv::pixel_argb(255, 200, 100, 50).value);
    EXPECT_FALSE(window->image_area->button_eye->isChecked());
    EXPECT_EQ(window->picking_mode, 0);
    EXPECT_EQ(view_pixel(centre), graded);
    // After the pick the view drags by hand again.
    EXPECT_EQ(window->image_area->view->view->dragMode(), QGraphicsView::ScrollHandDrag);
}

TEST_F(picking, mode_one_calls_back_once_and_the_release_still_renders) {
    load(flat_image(200, 150, QColor(30, 60, 90)));
    int calls = 0;
    window->pick_color([&](kv::pixel_argb) { ++calls; }, false);
    QWidget* viewport = window->image_area->view->view->viewport();
    const QPoint at = viewport_position_of(QPointF(100, 75));
    // The press alone hands over the colour; no release is needed.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(calls, 1);
    // The view keeps the release of a drag it may start; a release that
    // reaches the window renders again.
    EXPECT_GE(
        compositions_during([&] { QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }),
        1);
    // Picking ended with the first colour, so a later click calls back no more.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(calls, 1);
}

TEST_F(picking, a_release_without_picking_renders_again) {
    load(flat_image(200, 150, QColor(30, 60, 90)));
    // The release lands at (5, 5) on the window itself, outside the view.
    EXPECT_GE(
        compositions_during([&] { QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }),
        1);
    EXPECT_EQ(window->picking_mode, 0);
}

TEST_F(picking, escape_ends_picking_without_a_colour) {
    load(flat_image(200, 150, QColor(30, 60, 90)));
    int calls = 0;
    window->pick_color([&](kv::pixel_argb) { ++calls; }, true);
    // Escape clears the mode, the eye button and the magnifier without calling back.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->picking_mode, 0);
    EXPECT_FALSE(window->image_area->button_eye->isChecked());
    EXPECT_FALSE(window->image_area->view->view->magnifier);
    EXPECT_EQ(calls, 0);
}

TEST_F(picking, v_shows_the_original_while_held) {
    load_graded(*this, *window);
    settle();
    const QPoint centre = viewport_position_of(QPointF(200, 150));
    settle_until([&] { return view_pixel(centre) != original.rgb(); });
    const QRgb graded = view_pixel(centre);
    // Holding V shows the original and checks the eye button; releasing it restores both the grade
    // and the button.
    QTest::keyPress(window.get(), Qt::Key_V);
    settle_until([&] { return view_pixel(centre) == original.rgb(); });
    EXPECT_TRUE(window->image_area->button_eye->isChecked());
    EXPECT_EQ(view_pixel(centre), original.rgb());
    QTest::keyRelease(window.get(), Qt::Key_V);
    settle_until([&] { return view_pixel(centre) == graded; });
    EXPECT_FALSE(window->image_area->button_eye->isChecked());
    EXPECT_EQ(view_pixel(centre), graded);
}

// Qt delivers a drop only to the target of a running drag; the main view
// hands its drops to the window's drop handling.
QDropEvent* drop_of(const QString& path, QMimeData& data) {
    // The event keeps a pointer to data, so the caller must keep data alive as long as the event;
    // the caller also owns the returned event.
    data.setUrls({QUrl::fromLocalFile(path)});
    return new QDropEvent(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
}

TEST_F(picking, a_folder_by_file_open_request_or_drop_changes_nothing) {
    test_support::temp_dir dir;
    load(flat_image(40, 30, QColor(1, 2, 3)));

    QFileOpenEvent request(dir.path());
    // The request is accepted, yet a folder neither replaces the 40 pixel wide image nor sets a
    // file name.
    EXPECT_TRUE(QCoreApplication::sendEvent(window.get(), &request));
    QMimeData data;
    std::unique_ptr<QDropEvent> drop(drop_of(dir.path(), data));
    // Called directly, because Qt delivers a drop only to the target of a running drag.
    window->image_area->view->view->drop_function(drop.get());
    settle();
    EXPECT_EQ(window->image_area->loaded_image.image.width(), 40);
    EXPECT_TRUE(window->image_area->current_file_name.isEmpty());
}

TEST_F(picking, a_dropped_file_loads_only_that_file) {
    test_support::temp_dir dir;
    const QString path = dir.file(QStringLiteral("dropped.png"));
    ASSERT_TRUE(flat_image(24, 18, QColor(9, 8, 7)).save(path));
    QMimeData data;
    std::unique_ptr<QDropEvent> drop(drop_of(path, data));
    window->image_area->view->view->drop_function(drop.get());
    // The load of the dropped file is waited for and not assumed to happen in the same round.
    ASSERT_TRUE(settle_until([&] { return bool(window->image_area->loaded_image.image); }));
    EXPECT_EQ(window->image_area->loaded_image.image.width(), 24);
    // Only the file's name is kept, not its folder.
    EXPECT_EQ(window->image_area->current_file_name, QStringLiteral("dropped.png"));
}

TEST_F(picking, the_external_views_magnifier_sits_at_the_cursor) {
    window->toggle_external_view();
    // The external window appears some event rounds after the toggle.
    settle_until([&] { return window->external_area && window->external_area->isVisible(); });
    hv_widget_image_area* external = window->external_area;
    ASSERT_NE(external, nullptr);
    ASSERT_TRUE(external->isVisible());
    external->load_image(flat_image(300, 200, QColor(40, 50, 60)));
    settle();
    // Picking turns the magnifier on in the external view as well.
    window->pick_color([](kv::pixel_argb) {}, false);
    kv::graphics_view* view = external->view->view;
    EXPECT_TRUE(view->magnifier);

    // A move that reaches the area itself (the view keeps the moves over
    // it): both magnifiers follow the cursor's place on the screen.
    const QPoint local(200, 150);
    const QPoint global = external->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Sent to the area itself, because the view keeps the moves that are made over it.
    QCoreApplication::sendEvent(external, &move);
    // The position is stored in the viewport's own coordinates, derived from the global point.
    EXPECT_EQ(view->cursor_pos, view->viewport()->mapFromGlobal(global));
    // The two windows lie apart, so the main window's coordinates would miss.
    ASSERT_NE(window->mapToGlobal(QPoint(0, 0)), external->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(window->image_area->view->view->cursor_pos,
              window->image_area->view->view->viewport()->mapFromGlobal(global));

    // A second toggle only hides the same window.
    window->toggle_external_view();
    EXPECT_EQ(window->external_area, external);
    EXPECT_FALSE(external->isVisible());
}

}  // namespace
