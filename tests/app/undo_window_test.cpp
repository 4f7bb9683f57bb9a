// The main window's undo history: what records a step, the editor's two
// buttons, and stepping back and forth through whole looks.
#include "preset_window_fixture.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/checkbox.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QGraphicsView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QWindow>

namespace {

class undo_window : public looks_fixture {
protected:
    std::size_t steps() const { return window->undo.undo_history.size(); }
    bool undo_enabled() const { return window->cone->button_undo->isEnabled(); }
    bool redo_enabled() const { return window->cone->button_redo->isEnabled(); }

    // Three looks recorded: a, then b (chroma), then c (a point).
    void record_three(kv::json::value& a, kv::json::value& b, kv::json::value& c) {
        window->update_image();
        a = window->generate_preset();
        window->fader_chroma->setValue(400);
        window->check_contrast_x8->setChecked(true);
        window->update_image();
        b = window->generate_preset();
        kv::hcl_lut_cone_item& p = add_point(30, 160, 90);
        p.radius = 12000;
        p.setSelected(true);
        window->update_image();
        settle();
        c = window->generate_preset();
        ASSERT_EQ(window->undo.undo_history.back(), c);
    }

    // Mouse events through the window, as the platform delivers them, so
    // that the application knows which buttons are held.
    void press(QWidget* w, QPoint at) {
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, in_window(w, at));
    }
    void move(QWidget* w, QPoint at) { QTest::mouseMove(window->windowHandle(), in_window(w, at)); }
    void release(QWidget* w, QPoint at) {
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, in_window(w, at));
    }
    QPoint in_window(QWidget* w, QPoint at) const { return w->mapTo(window.get(), at); }
};

TEST_F(undo_window, a_recomputation_records_only_a_new_look) {
    window->update_image();
    const std::size_t start = steps();
    ASSERT_GE(start, 1u);
    window->update_image();
    EXPECT_EQ(steps(), start);
    window->fader_luminance->setValue(-700);
    window->update_image();
    EXPECT_EQ(steps(), start + 1);
    EXPECT_TRUE(undo_enabled());
    EXPECT_FALSE(redo_enabled());
}

// Dragging a fader records one step, when the button comes up; nothing
// while it is held, however often the preview is recomputed.
TEST_F(undo_window, a_drag_is_one_step_at_the_release) {
    window->update_image();
    settle();
    const std::size_t start = steps();
    kv::fader_normal* fader = window->fader_chroma;
    // The user scrolls the panel to the fader first.
    window->right_panel->ensureWidgetVisible(fader);
    settle();
    const QPoint centre(fader->width() / 2, fader->height() / 2);
    press(fader, centre);
    for (int dx = 10; dx <= 60; dx += 10) {
        move(fader, centre + QPoint(dx, 0));
        settle();
        window->update_image();
    }
    ASSERT_NE(fader->value(), 0) << "the drag moved nothing";
    EXPECT_EQ(steps(), start);
    release(fader, centre + QPoint(60, 0));
    settle_until([&] { return steps() == start + 1; });
    EXPECT_EQ(steps(), start + 1);
    EXPECT_EQ(window->undo.undo_history.back(), window->generate_preset());
}

// Pressing and releasing a point that is already selected changes nothing
// and records nothing.
TEST_F(undo_window, a_click_on_the_selected_point_records_nothing) {
    kv::hcl_lut_cone_item& p = add_point(200, 200, 40);
    p.setSelected(true);
    window->update_image();
    settle();
    const std::size_t start = steps();
    QGraphicsView* view = window->cone->view;
    window->right_panel->ensureWidgetVisible(view);
    settle();
    const QPoint at = view->mapFromScene(p.scenePos());
    ASSERT_FALSE(view->viewport()->visibleRegion().intersected(QRect(at - QPoint(2, 2), QSize(5, 5))).isEmpty());
    ASSERT_TRUE(view->viewport()->rect().contains(at));
    press(view->viewport(), at);
    settle();
    release(view->viewport(), at);
    settle();
    window->update_image();
    EXPECT_TRUE(p.isSelected());
    EXPECT_EQ(steps(), start);
}

TEST_F(undo_window, stepping_stops_at_both_ends) {
    kv::json::value a, b, c;
    record_three(a, b, c);
    window->do_redo();
    EXPECT_EQ(window->generate_preset(), c);
    EXPECT_FALSE(redo_enabled());
    while (window->undo.undo_index > 0) window->do_undo();
    EXPECT_EQ(window->generate_preset(), a);
    EXPECT_FALSE(undo_enabled());
    EXPECT_TRUE(redo_enabled());
    window->do_undo();
    EXPECT_EQ(window->undo.undo_index, 0);
    EXPECT_EQ(window->generate_preset(), a);
    EXPECT_FALSE(undo_enabled());
}

// Undo, then a pan of the view (a recomputation that changes nothing):
// the redo step stays, and redo brings back the exact newer look.
TEST_F(undo_window, undo_then_pan_keeps_redo) {
    // Without the start-up's reopening, whose timers fit the view again in
    // the window's first 200 ms: an open is quicker than that, and the fit
    // would undo the 100 % below.
    struct reopen_again {
        QVariant kept = QSettings().value(QStringLiteral("settings_reopen"));
        ~reopen_again() {
            if (kept.isValid())
                QSettings().setValue(QStringLiteral("settings_reopen"), kept);
            else
                QSettings().remove(QStringLiteral("settings_reopen"));
        }
    } restore;
    QSettings().setValue(QStringLiteral("settings_reopen"), false);
    restart();
    load(flat_image(3000, 2000, QColor(90, 120, 150)));
    kv::json::value a, b, c;
    record_three(a, b, c);
    const std::size_t count = steps();

    QTest::mouseClick(window->cone->button_undo, Qt::LeftButton);
    settle_until([&] { return window->generate_preset() == b; });
    EXPECT_EQ(window->generate_preset(), b);
    EXPECT_TRUE(redo_enabled());

    QGraphicsView* view = window->image_area->view->view;
    view->resetTransform();  // 100 %: the image is larger than the view
    settle();
    QScrollBar* bar = view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    settle();
    window->update_image();
    EXPECT_EQ(steps(), count);
    EXPECT_TRUE(redo_enabled());

    QTest::mouseClick(window->cone->button_redo, Qt::LeftButton);
    settle_until([&] { return window->generate_preset() == c; });
    EXPECT_EQ(window->generate_preset(), c);
    EXPECT_FALSE(redo_enabled());
    EXPECT_EQ(steps(), count);
}

TEST_F(undo_window, undo_then_an_edit_drops_redo) {
    kv::json::value a, b, c;
    record_three(a, b, c);
    window->do_undo();
    window->do_undo();
    EXPECT_EQ(window->generate_preset(), a);
    window->fader_contrast->setValue(-300);
    window->update_image();
    EXPECT_FALSE(redo_enabled());
    EXPECT_TRUE(undo_enabled());
    EXPECT_EQ(window->undo.undo_index, int(steps()) - 1);
    EXPECT_EQ(window->undo.undo_history[std::size_t(window->undo.undo_index) - 1], a);
    window->do_redo();
    EXPECT_NE(window->generate_preset(), c);
}

// Loading a preset records one step at the end, also for an empty look.
TEST_F(undo_window, loading_a_preset_records_one_step) {
    window->update_image();
    const std::size_t start = steps();
    window->load_preset(kv::json::interpret("[{\"slider_chroma\": 77}, {\"color_original_r\": 9}]"), true);
    EXPECT_EQ(steps(), start + 1);
    EXPECT_EQ(window->fader_chroma->value(), 77);
    window->load_preset(kv::json::interpret("[]"), true);
    EXPECT_EQ(steps(), start + 1);
    EXPECT_FALSE(window->preset_loading);
}

}  // namespace
