// The controls of the selected point: radius, hue/chroma/luminance faders
// with their remembered values and Ctrl link, right clicks, fields,
// pipettes, colour dialogs, fall-off and the colour strips under the faders.
#include "hcl_lut_cone_fixture.h"

#include "kv/hcl.h"
#include "kv/widgets/button.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/lineedit.h"
#include "widget_test_helpers.h"

#include <QColorDialog>
#include <QGraphicsScene>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

using cone_editor_test::colour16;
using cone_editor_test::drag_fader;
using cone_editor_test::editor_fixture;
using cone_editor_test::handle_centre;
using cone_editor_test::hcl_of;

namespace {

// Fixture for the selected-point controls. Each helper builds on the editor fixture's point,
// selection and `cone_changes` counter, so a test can drive the widgets the way a user would.
class cone_controls : public editor_fixture {
protected:
    // A selected point with the given 8-bit source and target colours.
    kv::hcl_lut_cone_item& selected(int r, int g, int b, int tr, int tg, int tb) {
        auto p = add_point(r, g, b);
        p->color_modified = colour16(tr, tg, tb);
        select(*p);
        // The counter is zeroed only after `select`, so the counts each test checks start from a
        // point that is already selected, whatever adding and selecting did.
        cone_changes = 0;
        return *p;
    }

    // A left press on the fader's handle and its release, with a drag between.
    void press_drag_release(kv::fader& f, const std::function<void()>& drag,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The press point is taken from the handle's position before the drag, because a press
        // away from the handle would not grab it.
        const QPoint at = handle_centre(f);
        QTest::mouseMove(&f, at);
        QTest::mousePress(&f, Qt::LeftButton, modifiers, at);
        drag();
        // The release point is taken again after `drag()`, because the drag has moved the handle
        // and the button must come up where the handle now is.
        QTest::mouseRelease(&f, Qt::LeftButton, modifiers, handle_centre(f));
    }

    static void type_into(kv::lineedit& field, const QString& text) {
        // Everything is selected first so the typed text replaces the old number instead of being
        // added to it.
        field.selectAll();
        QTest::keyClicks(&field, text);
        // Return ends the edit, which is what makes the field hand its number to the editor.
        QTest::keyClick(&field, Qt::Key_Return);
    }
};

// The rows fit radius = 4 × (fader / 4096)², truncated. The field shows fader / 4096, truncated.
// For example, the right-click position 65535 gives 4 × 15.9998² ≈ 1023.9, so the radius is 1023
// and the field shows 15. A field value n gives a radius of 4n², so 100 gives 40000.
TEST_F(cone_controls, the_radius_fader_and_field_table) {
    auto& p = selected(128, 128, 128, 128, 128, 128);
    struct row {
        std::string input;
        std::function<void()> act;
        int radius;
        QString field;
    };
    const std::vector<row> rows = {
        {"fader 4096", [&] { drag_fader(*e().fader_radius, 4096); }, 4, "1"},
        {"fader 1048576", [&] { drag_fader(*e().fader_radius, 1048576); }, 262144, "256"},
        {"right click (fader 65535)", [&] { QTest::mouseClick(e().fader_radius, Qt::RightButton, {}, QPoint(20, 11)); },
         1023, "15"},
        {"field 256", [&] { type_into(*e().lineedit_radius, "256"); }, 262144, "256"},
        {"field 1", [&] { type_into(*e().lineedit_radius, "1"); }, 4, "1"},
        {"field 100", [&] { type_into(*e().lineedit_radius, "100"); }, 40000, "100"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.input);
        // Each row starts from a disabled point with the enable button checked, so every row also
        // shows that a radius change enables the point and unchecks the button.
        p.disabled = true;
        e().button_enable->setChecked(true);
        cone_changes = 0;
        r.act();
        EXPECT_EQ(p.radius, r.radius);
        EXPECT_EQ(e().lineedit_radius->text(), r.field);
        EXPECT_FALSE(p.disabled);
        EXPECT_FALSE(e().button_enable->isChecked());
        // At least one call is required, not exactly one, because a single action may reach the
        // cone hook more than once.
        EXPECT_GE(cone_changes, 1);
    }
}

// Anything at or below zero lands on the smallest fader position, 4096, which is radius 4 by the
// table above.
TEST_F(cone_controls, a_radius_field_at_or_below_zero_goes_to_the_smallest_radius) {
    auto& p = selected(128, 128, 128, 128, 128, 128);
    for (const char* text : {"0", "-7"}) {
        SCOPED_TRACE(text);
        // The fader is first moved away to 65535, so the clamp to 4096 is a visible change rather
        // than an unchanged value.
        drag_fader(*e().fader_radius, 65535);
        e().lineedit_radius->setText(text);  // past the validator, as a paste would not get
        emit e().lineedit_radius->editingFinished();
        EXPECT_EQ(e().fader_radius->value(), 4096);
        EXPECT_EQ(p.radius, 4);
    }
}

TEST_F(cone_controls, a_point_radius_shows_on_the_radius_controls) {
    struct row {
        int radius;
        int fader;
        QString field;
    };
    // Worked through the same mapping: 21845 / 4 = 5461.25, whose root 73.90 × 4096 truncates to
    // 302695, with 73 in the field. Radii 1 and 0 would fall below the smallest position, so the
    // fader rests at 4096 while the field shows 0.
    const row rows[] = {{21845, 302695, "73"}, {262144, 1048576, "256"}, {1, 4096, "0"}, {0, 4096, "0"}};
    auto& p = selected(128, 128, 128, 128, 128, 128);
    for (const row& r : rows) {
        SCOPED_TRACE(r.radius);
        p.radius = r.radius;
        // `update_auto_radii` is the call that copies the point's radius onto the fader and field
        // here.
        e().update_auto_radii();
        EXPECT_EQ(e().fader_radius->value(), r.fader);
        EXPECT_EQ(e().lineedit_radius->text(), r.field);
        EXPECT_EQ(p.radius, r.radius) << "showing the radius does not change it";
    }
}

// While the user holds the radius handle, a refresh from the point must not pull the fader out
// from under the drag.
TEST_F(cone_controls, a_held_radius_fader_is_not_moved_by_the_automatic_radii) {
    auto& p = selected(128, 128, 128, 128, 128, 128);
    const QPoint at = handle_centre(*e().fader_radius);
    QTest::mousePress(e().fader_radius, Qt::LeftButton, {}, at);
    // Without a registered press the fader would not be held and the check below would prove
    // nothing.
    ASSERT_TRUE(e().fader_radius->isSliderDown());
    const int position = e().fader_radius->value();
    p.radius = 4;
    e().update_auto_radii();
    EXPECT_EQ(e().fader_radius->value(), position);
    QTest::mouseRelease(e().fader_radius, Qt::LeftButton, {}, at);
}

// The `hcl_of` values are in thousandths, so dividing by 1000 matches the whole-unit faders and
// fields.
TEST_F(cone_controls, the_luminance_fader_to_100_and_back_restores_the_chroma) {
    auto& p = selected(200, 100, 50, 200, 100, 50);
    const cone_editor_test::hcl start = hcl_of(p.color_original);
    const int chroma = start.c / 1000;
    const int luminance = start.l / 1000;
    // A clearly non-zero chroma makes its loss at white, and its return afterwards, measurable.
    ASSERT_GT(chroma, 50);

    // Both moves happen inside one press, so the remembered chroma is carried from the trip up to
    // white to the trip back down.
    press_drag_release(*e().fader_source_luminance, [&] {
        drag_fader(*e().fader_source_luminance, 100);
        EXPECT_EQ(hcl_of(p.color_original).l, 100000);
        EXPECT_EQ(e().fader_source_chroma->value(), 0) << "white has no chroma";
        EXPECT_EQ(e().lineedit_source_chroma->text(), "0");
        // The fader shows 0 while the remembered value keeps the old chroma; that remembered value
        // is what lets the return step restore it.
        EXPECT_EQ(e().source_chroma, float(chroma)) << "the remembered chroma stays";
        drag_fader(*e().fader_source_luminance, luminance);
    });
    EXPECT_EQ(e().fader_source_chroma->value(), chroma);
    EXPECT_EQ(e().lineedit_source_chroma->text(), QString::number(chroma));
    const cone_editor_test::hcl back = hcl_of(p.color_original);
    EXPECT_EQ(back.c / 1000, chroma);
    EXPECT_EQ(back.l / 1000, luminance);
    // The hue comes back from whole degrees through 16-bit RGB.
    EXPECT_NEAR(back.h, start.h, 1000);
    // Only the source colour moves, and the target keeps the colour it was given.
    EXPECT_EQ(p.color_modified, colour16(200, 100, 50)) << "the target stays";
}

// Near black or white, more chroma than the cone allows moves the luminance.
TEST_F(cone_controls, a_chroma_fader_drags_the_luminance_along_near_black_and_white) {
    struct row {
        int grey;
        bool source;
    };
    // Grey 10 and grey 245 lie near the dark and light ends, for both the source and the target
    // faders.
    for (const row& r : {row{10, true}, row{245, true}, row{10, false}, row{245, false}}) {
        SCOPED_TRACE(std::to_string(r.grey) + (r.source ? " source" : " target"));
        auto& p = selected(r.grey, r.grey, r.grey, r.grey, r.grey, r.grey);
        kv::fader_medium* chroma = r.source ? e().fader_source_chroma : e().fader_target_chroma;
        kv::fader_medium* luminance = r.source ? e().fader_source_luminance : e().fader_target_luminance;
        kv::lineedit* luminance_field = r.source ? e().lineedit_source_luminance : e().lineedit_target_luminance;
        const int before = luminance->value();
        // By the expectations below, chroma 100 is reached by moving the luminance to 50. The
        // luminance fader and field must follow, and chroma must still read 100.
        press_drag_release(*chroma, [&] { drag_fader(*chroma, 100); });
        const cone_editor_test::hcl now = hcl_of(r.source ? p.color_original : p.color_modified);
        EXPECT_EQ(now.c / 1000, 100);
        EXPECT_EQ(now.l / 1000, 50);
        EXPECT_EQ(luminance->value(), 50);
        // This proves the luminance actually moved, not that it already sat at 50.
        EXPECT_NE(luminance->value(), before);
        EXPECT_EQ(luminance_field->text(), "50");
        EXPECT_EQ(chroma->value(), 100);
    }
}

TEST_F(cone_controls, a_target_hue_fader_keeps_chroma_and_luminance_of_the_colour) {
    auto& p = selected(128, 128, 128, 200, 100, 50);
    const cone_editor_test::hcl start = hcl_of(p.color_modified);
    drag_fader(*e().fader_target_hue, 200);
    const cone_editor_test::hcl now = hcl_of(p.color_modified);
    EXPECT_EQ(now.h / 1000, 200);
    // A tolerance of 100 thousandths allows for rounding through 16-bit RGB while keeping chroma
    // and luminance essentially fixed.
    EXPECT_NEAR(now.c, start.c, 100);
    EXPECT_NEAR(now.l, start.l, 100);
    EXPECT_EQ(e().lineedit_target_hue->text(), "200");
    EXPECT_EQ(e().target_hue, 200.0f);
    EXPECT_EQ(p.color_original, colour16(128, 128, 128));
    // One fader step, one hook call.
    EXPECT_EQ(cone_changes, 1);
    int r = 0, g = 0, b = 0;
    // The expected swatch colour is rebuilt from hue 200 with the starting chroma and luminance.
    // It is then shifted right by 8 to the 8-bit values the style sheet carries.
    kv::hcl_to_rgb_16(200000, start.c, start.l, r, g, b);
    EXPECT_TRUE(e().button_color_target->styleSheet().contains(
        QString("background-color:rgb(%1,%2,%3);").arg(r >> 8).arg(g >> 8).arg(b >> 8)));
}

// With Ctrl held over a hue fader, the other colour's hue fader moves by the
// same number of degrees; without, only one colour changes.
TEST_F(cone_controls, a_ctrl_linked_hue_moves_the_partner_by_the_same_degrees) {
    struct row {
        bool source;
        Qt::KeyboardModifiers modifiers;
        int partner_delta;
    };
    const row rows[] = {{true, Qt::ControlModifier, 30},
                        {false, Qt::ControlModifier, 30},
                        {true, Qt::NoModifier, 0},
                        {false, Qt::NoModifier, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.source ? "source" : "target") + (r.modifiers ? " with Ctrl" : ""));
        auto& p = selected(200, 60, 60, 60, 200, 60);  // hue 0 onto hue 120
        kv::fader_medium* own = r.source ? e().fader_source_hue : e().fader_target_hue;
        kv::fader_medium* partner = r.source ? e().fader_target_hue : e().fader_source_hue;
        // The partner's colour is copied before the drag, so the rows without Ctrl can show it
        // came through untouched.
        const auto partner_colour = r.source ? p.color_modified : p.color_original;
        const int own_start = own->value();
        const int partner_start = partner->value();
        press_drag_release(
            *own,
            [&] {
                // The first step of a fader on a new point only records where it is.
                drag_fader(*own, own_start + 10);
                drag_fader(*own, own_start + 25);
                drag_fader(*own, own_start + 40);
            },
            r.modifiers);
        // The partner moves by 30 because of the sequence of steps. The first step to +10 only
        // records the position, and the next two add (25 − 10) + (40 − 25) = 30 degrees.
        EXPECT_EQ(own->value(), own_start + 40);
        EXPECT_EQ(partner->value(), partner_start + r.partner_delta);
        const cone_editor_test::hcl moved = hcl_of(r.source ? p.color_modified : p.color_original);
        if (r.partner_delta) {
            // One degree of tolerance, since the hue comes back through 16-bit RGB.
            EXPECT_NEAR(moved.h, (partner_start + r.partner_delta) * 1000, 1000);
        } else {
            EXPECT_EQ(r.source ? p.color_modified : p.color_original, partner_colour);
        }
        EXPECT_GE(cone_changes, 3) << "every step reaches the cone hook once";
    }
}

// A linked step moves two faders, yet the cone hook may see it only once.
TEST_F(cone_controls, a_linked_step_runs_the_cone_hook_once) {
    selected(200, 60, 60, 60, 200, 60);
    kv::fader_medium* f = e().fader_source_hue;
    const QPoint at = handle_centre(*f);
    QTest::mouseMove(f, at);
    QTest::mousePress(f, Qt::LeftButton, Qt::ControlModifier, at);
    drag_fader(*f, 5);
    // The counter is zeroed after the first step, which only records the position, so it counts
    // just the linked step to 15.
    cone_changes = 0;
    drag_fader(*f, 15);
    EXPECT_EQ(cone_changes, 1);
    // The step from 5 to 15 is 10 degrees, moving the target hue from 120, the green target, to
    // 130.
    EXPECT_EQ(e().fader_target_hue->value(), 130);
    QTest::mouseRelease(f, Qt::LeftButton, Qt::ControlModifier, handle_centre(*f));
}

// A partner fader that cannot follow reports nothing; the moved colour must
// still reach the cone hook, or the preview would keep the old colour.
TEST_F(cone_controls, a_linked_step_whose_partner_stays_put_still_runs_the_cone_hook) {
    auto& p = selected(200, 60, 60, 60, 200, 60);
    // 359 is the top of the hue range, as the clamp of "400" further down shows, so the partner
    // has no room to follow upward.
    e().fader_target_hue->set_value(359, true);  // the partner at its end
    kv::fader_medium* f = e().fader_source_hue;
    const QPoint at = handle_centre(*f);
    QTest::mouseMove(f, at);
    QTest::mousePress(f, Qt::LeftButton, Qt::ControlModifier, at);
    struct step {
        int to;
        const char* what;
    };
    for (const step& s : {step{10, "first step on the point"}, step{30, "partner held at 359"}}) {
        SCOPED_TRACE(s.what);
        cone_changes = 0;
        drag_fader(*f, s.to);
        EXPECT_GE(cone_changes, 1);
        EXPECT_EQ(e().fader_target_hue->value(), 359);
        // The source hue still follows each step to within one degree, even though its partner
        // cannot move.
        EXPECT_NEAR(hcl_of(p.color_original).h, s.to * 1000, 1000);
    }
    QTest::mouseRelease(f, Qt::LeftButton, Qt::ControlModifier, handle_centre(*f));
}

TEST_F(cone_controls, a_right_click_resets_a_target_component_to_the_source_and_a_source_one_to_the_creation_colour) {
    struct row {
        std::string what;
        std::function<kv::fader*()> fader;
        std::function<int(const kv::hcl_lut_cone_item&)> component;
        int expected;
    };
    const auto target_c = [](const kv::hcl_lut_cone_item& p) { return hcl_of(p.color_modified).c / 1000; };
    const auto target_l = [](const kv::hcl_lut_cone_item& p) { return hcl_of(p.color_modified).l / 1000; };
    const auto source_l = [](const kv::hcl_lut_cone_item& p) { return hcl_of(p.color_original).l / 1000; };
    const auto source_h = [](const kv::hcl_lut_cone_item& p) { return hcl_of(p.color_original).h / 1000; };
    // Made grey 128 (L 50, hue 0); the source is then hue 200 at L 40 (C 80), the target
    // green at L 30 (C 60).
    const std::vector<row> rows = {
        {"target chroma", [&] { return e().fader_target_chroma; }, target_c, 80},
        {"target luminance", [&] { return e().fader_target_luminance; }, target_l, 40},
        {"source luminance", [&] { return e().fader_source_luminance; }, source_l, 50},
        {"source hue", [&] { return e().fader_source_hue; }, source_h, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh point is added for each row, so one reset never feeds into the next row.
        auto p = add_point(128, 128, 128);
        unsigned short cr = 0, cg = 0, cb = 0;
        kv::hcl_to_rgb_16(200000, 80000, 40000, cr, cg, cb);
        p->color_original = {cb, cg, cr, 0};
        kv::hcl_to_rgb_16(120000, 60000, 30000, cr, cg, cb);
        p->color_modified = {cb, cg, cr, 0};
        select(*p);
        // Disabling first lets each row also check that a right click enables the point again.
        p->disabled = true;
        kv::fader* f = r.fader();
        // This position lies on the fader, where a right click triggers the reset.
        QTest::mouseClick(f, Qt::RightButton, {}, QPoint(20, 11));
        EXPECT_EQ(f->value(), r.expected);
        // The expected value must show up both on the fader and in the point's colour, read back
        // through `hcl_of`.
        EXPECT_EQ(r.component(*p), r.expected);
        EXPECT_FALSE(p->disabled);
    }
}

TEST_F(cone_controls, a_right_click_without_a_selected_point_does_nothing) {
    e().fader_target_chroma->show();
    // 70 is set by hand so that an unwanted reset to a default would show as a different value.
    e().fader_target_chroma->set_value(70, false);
    QTest::mouseClick(e().fader_target_chroma, Qt::RightButton, {}, QPoint(20, 11));
    EXPECT_EQ(e().fader_target_chroma->value(), 70) << "no reset to the default either";
    EXPECT_EQ(cone_changes, 0);
}

// Every fader move enables a disabled point again.
TEST_F(cone_controls, any_fader_move_enables_a_disabled_point) {
    struct row {
        const char* what;
        std::function<kv::fader*()> fader;
        int to;
    };
    const std::vector<row> rows = {
        {"source hue", [&] { return e().fader_source_hue; }, 90},
        {"source chroma", [&] { return e().fader_source_chroma; }, 30},
        {"source luminance", [&] { return e().fader_source_luminance; }, 30},
        {"target hue", [&] { return e().fader_target_hue; }, 90},
        {"target chroma", [&] { return e().fader_target_chroma; }, 30},
        {"target luminance", [&] { return e().fader_target_luminance; }, 30},
        {"radius", [&] { return e().fader_radius; }, 8192},
    };
    auto& p = selected(200, 60, 60, 60, 200, 60);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        p.disabled = true;
        e().button_enable->setChecked(true);
        // `drag_fader` without a press is enough to re-enable the point.
        drag_fader(*r.fader(), r.to);
        EXPECT_FALSE(p.disabled);
        EXPECT_FALSE(e().button_enable->isChecked());
    }
}

TEST_F(cone_controls, the_source_pipette_keeps_a_disabled_point_disabled_and_the_target_pipette_enables_it) {
    std::function<void(kv::pixel_argb)> pick;
    int undo_steps = 0;
    // The hook keeps the callback instead of starting a real pick, so the test decides when and
    // with which pixel the pick completes. The flag is ignored.
    e().request_color_pick = [&](std::function<void(kv::pixel_argb)> callback, bool) { pick = std::move(callback); };
    // Counts how often the editor reports a pipette result as a new undo step.
    e().new_point_added_from_color_picker = [&] { ++undo_steps; };
    auto& p = selected(128, 128, 128, 100, 100, 100);
    p.disabled = true;

    QTest::mouseClick(e().button_pipette_source, Qt::LeftButton);
    ASSERT_TRUE(pick);
    pick(kv::pixel_argb(255, 255, 255, 255));
    EXPECT_EQ(p.color_original, colour16(255, 255, 255));
    // The pick changes the current source colour but not `color_original_initial`, the creation
    // colour that a source right click returns to.
    EXPECT_EQ(p.color_original_initial, colour16(128, 128, 128)) << "the creation colour stays";
    EXPECT_TRUE(p.disabled);
    // The pipette button unchecks itself once a pick has landed on a point.
    EXPECT_FALSE(e().button_pipette_source->isChecked());
    EXPECT_EQ(e().source_luminance, 100.0f);
    EXPECT_EQ(e().lineedit_source_luminance->text(), "100");
    // One undo step and one hook call for each completed pick.
    EXPECT_EQ(undo_steps, 1);
    EXPECT_EQ(cone_changes, 1);

    pick = nullptr;
    QTest::mouseClick(e().button_pipette_target, Qt::LeftButton);
    ASSERT_TRUE(pick);
    // This pick sets the target to colour16(0, 0, 255), which the target hue fader then shows as
    // 240. Unlike the source pick, it also enables the point.
    pick(kv::pixel_argb(255, 0, 0, 255));
    EXPECT_EQ(p.color_modified, colour16(0, 0, 255));
    EXPECT_FALSE(p.disabled);
    EXPECT_FALSE(e().button_enable->isChecked());
    EXPECT_FALSE(e().button_pipette_target->isChecked());
    EXPECT_EQ(e().fader_target_hue->value(), 240);
    EXPECT_EQ(undo_steps, 2);
    EXPECT_EQ(cone_changes, 2);
}

TEST_F(cone_controls, a_picked_colour_without_a_selected_point_changes_nothing) {
    std::function<void(kv::pixel_argb)> pick;
    e().request_color_pick = [&](std::function<void(kv::pixel_argb)> callback, bool) { pick = std::move(callback); };
    auto& p = selected(128, 128, 128, 100, 100, 100);
    QTest::mouseClick(e().button_pipette_target, Qt::LeftButton);
    // The selection is cleared between the click and the pick, so the callback finds no point to
    // change.
    e().scene->clearSelection();
    pick(kv::pixel_argb(255, 0, 0, 255));
    EXPECT_EQ(p.color_modified, colour16(100, 100, 100));
    // With no point changed, the pipette stays armed.
    EXPECT_TRUE(e().button_pipette_target->isChecked()) << "still waiting for a point to change";
    EXPECT_EQ(cone_changes, 0);
}

TEST_F(cone_controls, a_field_sets_its_fader_and_remembered_value_and_a_non_number_changes_neither) {
    auto& p = selected(200, 60, 60, 60, 200, 60);
    // Typing 30 sets the fader and the remembered value at once, and reaches the hook once.
    type_into(*e().lineedit_target_luminance, "30");
    EXPECT_EQ(e().fader_target_luminance->value(), 30);
    EXPECT_EQ(e().target_luminance, 30.0f);
    EXPECT_EQ(cone_changes, 1);
    // The fader reports its new position when it next paints.
    e().fader_target_luminance->repaint();
    EXPECT_EQ(hcl_of(p.color_modified).l / 1000, 30);

    struct row {
        kv::lineedit* field;
        kv::fader* fader;
        float* remembered;
        QString text;
        int fader_after;
    };
    // The first two texts are not numbers, so the fader keeps its current position. The last two
    // are clamped to the ends of their ranges: 400 to hue 359, and −5 to chroma 0.
    const row rows[] = {
        {e().lineedit_source_hue, e().fader_source_hue, &e().source_hue, "abc", e().fader_source_hue->value()},
        {e().lineedit_source_chroma, e().fader_source_chroma, &e().source_chroma, "", e().fader_source_chroma->value()},
        {e().lineedit_target_hue, e().fader_target_hue, &e().target_hue, "400", 359},
        {e().lineedit_target_chroma, e().fader_target_chroma, &e().target_chroma, "-5", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        const float remembered_before = *r.remembered;
        // The test treats a row as a number exactly when its expected fader position differs from
        // the current one. Each numeric row here expects a move, so this holds for all four rows.
        const bool number = r.fader_after != r.fader->value();
        cone_changes = 0;
        r.field->setText(r.text);  // past the validator
        emit r.field->editingFinished();
        EXPECT_EQ(r.fader->value(), r.fader_after);
        // A number sets the remembered value to the clamped position, while a non-number leaves it
        // as it was.
        EXPECT_EQ(*r.remembered, number ? float(r.fader_after) : remembered_before);
        EXPECT_EQ(cone_changes, 1) << "the hook runs either way";
    }
}

TEST_F(cone_controls, the_colour_dialog_sets_the_chosen_colour_and_a_cancel_keeps_it) {
    auto& p = selected(128, 128, 128, 100, 100, 100);
    struct row {
        bool source;
        bool accept;
    };
    for (const row& r : {row{true, true}, row{false, true}, row{true, false}, row{false, false}}) {
        SCOPED_TRACE(std::string(r.source ? "source" : "target") + (r.accept ? " accepted" : " cancelled"));
        const auto before = r.source ? p.color_original : p.color_modified;
        QColor offered;
        // The handler answers the next modal dialog. It records the colour offered, picks 64, 128,
        // 255 and then accepts or rejects according to the row.
        widget_test::answer_modal([&](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            offered = dialog->currentColor();
            dialog->setCurrentColor(QColor(64, 128, 255));
            if (r.accept)
                dialog->accept();
            else
                dialog->reject();
        });
        // The counter is zeroed right before the click, so the single expected call comes from the
        // dialog's close alone.
        cone_changes = 0;
        QTest::mouseClick(r.source ? e().button_color_source : e().button_color_target, Qt::LeftButton);
        // The dialog opens on the current colour, reduced from 16 to 8 bits per channel by
        // shifting right by 8.
        EXPECT_EQ(offered, QColor(before.r >> 8, before.g >> 8, before.b >> 8));
        const auto after = r.source ? p.color_original : p.color_modified;
        if (r.accept) {
            // trunc(F x 65535) of an 8-bit dialog colour: v x 257.
            EXPECT_EQ(after, colour16(64, 128, 255));
        } else {
            EXPECT_EQ(after, before);
        }
        // The hook runs once whether the dialog was accepted or cancelled.
        EXPECT_EQ(cone_changes, 1);
        // The controls follow the colour.
        const cone_editor_test::hcl now = hcl_of(after);
        // The hue fader must match the colour in whole degrees, truncated from thousandths.
        EXPECT_EQ((r.source ? e().fader_source_hue : e().fader_target_hue)->value(), now.h / 1000);
        // Reset for the next row.
        p.color_original = colour16(128, 128, 128);
        p.color_modified = colour16(100, 100, 100);
        p.on_change();
    }
}

TEST_F(cone_controls, a_swatch_without_a_selected_point_opens_nothing) {
    e().button_color_source->show();
    bool opened = false;
    widget_test::answer_modal([&](QWidget* w) {
        opened = true;
        // Any dialog that did appear is rejected at once, so the test cannot hang on it.
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseClick(e().button_color_source, Qt::LeftButton);
    // The short wait gives a dialog that would open through the event loop time to appear before
    // `opened` is checked.
    QTest::qWait(30);
    EXPECT_FALSE(opened);
    EXPECT_EQ(cone_changes, 0);
}

TEST_F(cone_controls, the_fall_off_buttons_set_the_kind_and_exclude_each_other) {
    auto& p = selected(128, 128, 128, 128, 128, 128);
    struct row {
        kv::button_dark* button;
        int falloff;
    };
    // Steep is kind 2, strong 1 and linear 0. Strong comes twice, so one click also moves away
    // from linear, not only from the starting state.
    const row rows[] = {{e().button_falloff_steep, 2},
                        {e().button_falloff_strong, 1},
                        {e().button_falloff_linear, 0},
                        {e().button_falloff_strong, 1}};
    int calls = 0;
    for (const row& r : rows) {
        QTest::mouseClick(r.button, Qt::LeftButton);
        EXPECT_EQ(p.falloff, r.falloff);
        // Every click reaches the hook once, so the count grows by exactly one per row.
        EXPECT_EQ(cone_changes, ++calls);
        int checked = 0;
        for (auto* b : {e().button_falloff_linear, e().button_falloff_steep, e().button_falloff_strong})
            checked += b->isChecked();
        // The three buttons act as one group, with exactly one checked after any click.
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(r.button->isChecked());
    }
}

// The strips under the faders show the colours they set.
TEST_F(cone_controls, the_fader_strips_show_the_selected_points_colours) {
    // Samples the fader's rendered image at row 8, inside the colour strip.
    const auto pixel = [](kv::fader* f, int x) { return QColor(f->grab().toImage().pixel(x, 8)); };
    // The chroma strip is sampled before any point is selected, so the final check can show the
    // selection repainted it.
    const QColor chroma_without = pixel(e().fader_target_chroma, 165);
    selected(128, 128, 128, 0, 200, 0);  // target green
    struct row {
        const char* what;
        kv::fader* fader;
        int x;
        QColor expected;
    };
    // On the hue strip, 0 degrees sits near x 12 and 115 degrees at x 67, about 0.48 pixels per
    // degree. On the chroma and luminance strips the ends are at x 13 and 169, with their midpoint
    // at (13 + 169) / 2 = 91.
    const row rows[] = {
        {"hue strip at 115 degrees", e().fader_source_hue, 12 + 55, QColor(0, 255, 0)},
        {"hue strip at the start", e().fader_target_hue, 13, QColor(255, 0, 0)},
        {"target chroma at full", e().fader_target_chroma, 169, QColor(0, 255, 0)},
        {"target chroma at none", e().fader_target_chroma, 13, QColor(128, 128, 128)},
        {"target luminance dark end", e().fader_target_luminance, 13, QColor(0, 0, 0)},
        {"target luminance middle", e().fader_target_luminance, 91, QColor(0, 255, 0)},
        {"target luminance light end", e().fader_target_luminance, 169, QColor(255, 255, 255)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const QColor got = pixel(r.fader, r.x);
        // A tolerance of 40 per channel accepts shading in the strip while still telling green
        // from grey, black or white.
        EXPECT_NEAR(got.red(), r.expected.red(), 40);
        EXPECT_NEAR(got.green(), r.expected.green(), 40);
        EXPECT_NEAR(got.blue(), r.expected.blue(), 40);
    }
    // The chroma strip at x 165 differs from what it showed before any point was selected.
    EXPECT_NE(pixel(e().fader_target_chroma, 165), chroma_without);
}

}  // namespace
