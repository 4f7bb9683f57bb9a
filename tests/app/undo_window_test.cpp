// The main window's undo history: what records a step, the editor's two
// buttons, and stepping back and forth through whole looks.
#include "preset_window_fixture.h"

#include "preset.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/checkbox.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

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

    // A drag in five moves, the keys held throughout.
    void drag(QWidget* w, QPoint from, QPoint by, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, keys, in_window(w, from));
        QCoreApplication::processEvents();
        for (int i = 1; i <= 5; ++i) {
            QTest::mouseEvent(QTest::MouseMove, window->windowHandle(), Qt::NoButton, keys,
                              in_window(w, from + by * i / 5));
            QCoreApplication::processEvents();
        }
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, keys, in_window(w, from + by));
        settle();
    }
    void click(QWidget* w) {
        const QPoint centre(w->width() / 2, w->height() / 2);
        press(w, centre);
        release(w, centre);
        settle();
    }
    // Undo and redo load the look within the click; what they start on
    // timers does not change it.
    void step(QWidget* button) {
        shown(button);
        const QPoint centre(button->width() / 2, button->height() / 2);
        press(button, centre);
        release(button, centre);
        QCoreApplication::processEvents();
    }
    // The panel scrolled to the widget first, as the user would.
    QWidget* shown(QWidget* w) {
        QScrollBar* bar = window->right_panel->verticalScrollBar();
        const int before = bar->value();
        window->right_panel->ensureWidgetVisible(w);
        if (bar->value() != before) settle();
        return w;
    }
    QPoint cone_position(const QGraphicsItem* item) const { return window->cone->view->mapFromScene(item->scenePos()); }
    // A fader is dragged by its handle; a press beside it would page.
    void drag_fader(QSlider* fader, int dx) {
        shown(fader);
        QStyleOptionSlider o;
        o.initFrom(fader);
        o.orientation = fader->orientation();
        o.minimum = fader->minimum();
        o.maximum = fader->maximum();
        o.sliderPosition = fader->sliderPosition();
        o.sliderValue = fader->value();
        const QRect handle = fader->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, fader);
        drag(fader, handle.center(), QPoint(dx, 0));
    }
    void drag_point(kv::hcl_lut_cone_item& p, QPoint by, Qt::KeyboardModifiers keys = {}) {
        shown(window->cone->view);
        drag(window->cone->view->viewport(), cone_position(&p), by, keys);
    }
    void drag_marker(kv::hcl_lut_cone_item& p, QPoint by, Qt::KeyboardModifiers keys = {}) {
        shown(window->cone->view);
        ASSERT_NE(p.original_point, nullptr) << "the selected point shows no source marker";
        drag(window->cone->view->viewport(), cone_position(p.original_point), by, keys);
    }
    void type_into(QLineEdit* field, const char* text) {
        shown(field);
        click(field);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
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

// Looks compared as text, so that a failure shows what differs.
std::string text(const kv::json::value& look) {
    return preset_text(look);
}

struct edit_case {
    const char* what;
    std::function<void()> edit;
    // The 2-way tool adds its points one by one, each a step.
    std::size_t steps = 1;
};

// Every kind of edit, each by real events, is a step of its own: stepping
// back through all of them shows each earlier look in turn, and stepping
// forward again each later one, down to the selection and every fader. The
// first five edits are the sequence that lost a marker drag: the source
// marker's release recorded nothing, so that drag went into the next step,
// and a drag as the last edit was lost on redo.
TEST_F(undo_window, every_edit_is_a_step_of_its_own_and_comes_back_whole) {
    load(flat_image(60, 40, QColor(150, 120, 40)));
    kv::hcl_lut_cone_item& p = add_point(200, 170, 30);
    p.setSelected(true);
    window->update_image();
    settle();
    kv::hcl_lut_cone& e = *window->cone;
    const auto grey_point = [&](int grey) -> kv::hcl_lut_cone_item* {
        for (const auto& point : e.cone->points)
            if (point->color_original.r == grey * 257 && point->color_modified.g == grey * 257) return point.get();
        return nullptr;
    };
    const auto click_point = [&](kv::hcl_lut_cone_item* point) {
        ASSERT_NE(point, nullptr);
        shown(e.view);
        press(e.view->viewport(), cone_position(point));
        release(e.view->viewport(), cone_position(point));
        settle();
    };
    const std::vector<edit_case> edits = {
        {"Ctrl-drag of the point", [&] { drag_point(p, QPoint(30, 20), Qt::ControlModifier); }},
        {"drag of the source marker", [&] { drag_marker(p, QPoint(0, 12)); }},
        {"radius fader", [&] { drag_fader(e.fader_radius, 30); }},
        {"strong fall-off", [&] { click(shown(e.button_falloff_strong)); }},
        {"Ctrl-drag of the source marker", [&] { drag_marker(p, QPoint(-25, 10), Qt::ControlModifier); }},
        {"drag of the point", [&] { drag_point(p, QPoint(0, -15)); }},
        {"target hue typed", [&] { type_into(e.lineedit_target_hue, "200"); }},
        {"source chroma fader", [&] { drag_fader(e.fader_source_chroma, -25); }},
        {"target luminance fader", [&] { drag_fader(e.fader_target_luminance, 20); }},
        {"steep fall-off", [&] { click(shown(e.button_falloff_steep)); }},
        {"influence", [&] { click(shown(e.button_influence)); }},
        {"enable", [&] { click(shown(e.button_enable)); }},
        {"automatic radius", [&] { click(shown(e.button_auto_radius)); }},
        {"chroma fader", [&] { drag_fader(window->fader_chroma, 40); }},
        {"contrast x8", [&] { click(shown(window->check_contrast_x8)); }},
        {"luminance fader", [&] { drag_fader(window->fader_luminance, -30); }},
        {"boost fader", [&] { drag_fader(window->fader_boost, 30); }},
        {"skin-tone hue fader", [&] { drag_fader(window->fader_skintone_hue, -20); }},
        {"2-way", [&] { click(shown(e.button_2way)); }, 2},
        {"click on a grey point", [&] { click_point(grey_point(58)); }},
        {"delete", [&] { click(shown(e.button_delete)); }},
        {"click on the point", [&] { click_point(&p); }},
        {"marker drag as the last edit", [&] { drag_marker(p, QPoint(20, 0), Qt::ControlModifier); }},
    };

    std::vector<kv::json::value> looks{window->generate_preset()};
    std::size_t expected_steps = steps();
    for (const edit_case& c : edits) {
        SCOPED_TRACE(c.what);
        c.edit();
        looks.push_back(window->generate_preset());
        expected_steps += c.steps;
        EXPECT_NE(text(looks.back()), text(looks[looks.size() - 2])) << "the edit changed nothing";
        EXPECT_EQ(steps(), expected_steps) << "not a step of its own";
        EXPECT_EQ(text(window->undo.undo_history.back()), text(looks.back()));
    }
    for (std::size_t i = edits.size(); i > 0; --i) {
        SCOPED_TRACE(std::string("undo of ") + edits[i - 1].what);
        for (std::size_t k = 0; k < edits[i - 1].steps; ++k) step(e.button_undo);
        EXPECT_EQ(text(window->generate_preset()), text(looks[i - 1]));
    }
    for (std::size_t i = 1; i <= edits.size(); ++i) {
        SCOPED_TRACE(std::string("redo of ") + edits[i - 1].what);
        for (std::size_t k = 0; k < edits[i - 1].steps; ++k) step(e.button_redo);
        EXPECT_EQ(text(window->generate_preset()), text(looks[i]));
    }
    EXPECT_FALSE(redo_enabled());
}

// A change that no recomputation recorded (a click beside every point only
// drops the selection) is kept by the undo that follows: redo brings back
// exactly what was shown before the undo.
TEST_F(undo_window, undo_then_redo_gives_back_an_unrecorded_change) {
    load(flat_image(60, 40, QColor(150, 120, 40)));
    kv::hcl_lut_cone_item& p = add_point(60, 160, 200);
    p.setSelected(true);
    window->update_image();
    settle();
    window->fader_contrast->setValue(250);
    window->update_image();
    const kv::json::value recorded = window->generate_preset();
    QGraphicsView* view = window->cone->view;
    shown(view);
    const QPoint beside(8, 8);
    for (const QGraphicsItem* item : view->items(beside))
        ASSERT_FALSE(item->flags().testFlag(QGraphicsItem::ItemIsSelectable)) << "a point lies at the click";
    press(view->viewport(), beside);
    release(view->viewport(), beside);
    settle();
    ASSERT_FALSE(p.isSelected());
    const kv::json::value shown_look = window->generate_preset();
    ASSERT_NE(shown_look, recorded);

    click(shown(window->cone->button_undo));
    EXPECT_EQ(text(window->generate_preset()), text(recorded));
    click(shown(window->cone->button_redo));
    EXPECT_EQ(text(window->generate_preset()), text(shown_look));
    click(shown(window->cone->button_undo));
    EXPECT_EQ(text(window->generate_preset()), text(recorded));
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
    QScrollBar* bar = view->horizontalScrollBar();
    // 100 %: the image is larger than the view. The window's start-up fits
    // the view, on a busy machine late: 1:1 is set again until it holds.
    ASSERT_TRUE(settle_until([&] {
        if (view->transform().m11() != 1.0) view->resetTransform();
        return view->transform().m11() == 1.0 && bar->maximum() > 0;
    }));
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
