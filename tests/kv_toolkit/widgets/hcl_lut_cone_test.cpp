// The cone editor itself: what a new editor shows, which point the controls
// follow, when they are visible, adding points, the keys and the editor's
// lifetime with its scene.
#include "hcl_lut_cone_fixture.h"

#include "kv/widgets/button.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/lineedit.h"
#include "widget_test_helpers.h"

#include <QGraphicsScene>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using cone_editor_test::colour16;
using cone_editor_test::editor_fixture;
using cone_editor_test::hcl_of;

namespace {

using cone_editor = editor_fixture;

// The expected greys are 8-bit values; colour16 turns each into the 16-bit colour a point holds by
// multiplying by 257, so grey 69 becomes 17733 in each channel.
TEST_F(cone_editor, a_new_editor_holds_three_unselected_greys_and_hides_the_point_controls) {
    struct expected_point {
        int grey;
        int radius;
    };
    const expected_point expected[] = {{69, 22930}, {128, 40061}, {199, 40061}};
    // The points are checked in list order, so the list itself must hold the greys in this order.
    ASSERT_EQ(points().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].grey);
        const auto& p = *points()[i];
        EXPECT_EQ(p.color_original, colour16(expected[i].grey, expected[i].grey, expected[i].grey));
        EXPECT_EQ(p.color_modified, p.color_original);
        EXPECT_EQ(p.radius, expected[i].radius);
        EXPECT_FALSE(p.isSelected());
        EXPECT_EQ(p.parentItem(), e().cone);
    }
    // Nothing was recomputed while the hook was still empty.
    EXPECT_EQ(cone_changes, 0);
    // The cone item, the view and the editor all share one scene, and the view's scene rect starts
    // at the origin with the view's own size.
    EXPECT_EQ(e().cone->scene(), e().scene);
    EXPECT_EQ(e().view->scene(), e().scene);
    EXPECT_EQ(e().view->size(), QSize(440, 338));
    EXPECT_EQ(e().view->sceneRect(), QRectF(0, 0, 440, 338));

    // The tool tip in the failure message names the control that is wrong.
    for (QWidget* w : point_controls()) EXPECT_TRUE(w->isHidden()) << w->toolTip().toStdString();
    // The tools that need no point and the labels stay.
    for (QWidget* w : std::vector<QWidget*>{e().button_pipette_new, e().button_2way, e().button_3way, e().button_undo,
                                            e().button_redo, e().button_auto_radius_all, e().button_delete_all})
        EXPECT_TRUE(w->isVisible()) << w->toolTip().toStdString();
    // findChildren gives no order the test can rely on, so the visible label texts are sorted
    // before they are compared.
    QStringList labels;
    for (QLabel* label : e().findChildren<QLabel*>())
        if (label->isVisible()) labels << label->text();
    labels.sort();
    EXPECT_EQ(labels, QStringList({"C", "H", "L", "Radius:", "Source", "Target"}));
}

TEST_F(cone_editor, a_selection_shows_the_controls_at_the_next_paint_and_clearing_it_hides_them) {
    // Setting the selection calls no hook here; only the paint below applies the visibility of the
    // point controls.
    points()[1]->setSelected(true);
    paint();
    for (QWidget* w : point_controls()) EXPECT_TRUE(w->isVisible()) << w->toolTip().toStdString();
    e().scene->clearSelection();
    paint();
    for (QWidget* w : point_controls()) EXPECT_TRUE(w->isHidden()) << w->toolTip().toStdString();
}

TEST_F(cone_editor, the_controls_show_the_selected_point) {
    // The point is made as grey 128, then given a red target, the steep fall-off and its influence
    // flag before its selection lets the editor fill the controls.
    auto p = add_point(128, 128, 128);
    p->color_modified = colour16(255, 0, 0);
    p->falloff = kv::hcl_lut_cone_item::falloff_steep;
    p->show_influence = true;
    select(*p);
    struct row {
        kv::fader* fader;
        kv::lineedit* field;
        int value;
    };
    // Each row pairs a fader with its text field and the whole number both must show: the red
    // target and the grey-128 source.
    const row rows[] = {{e().fader_target_hue, e().lineedit_target_hue, 0},
                        {e().fader_target_chroma, e().lineedit_target_chroma, 100},
                        {e().fader_target_luminance, e().lineedit_target_luminance, 50},
                        {e().fader_source_hue, e().lineedit_source_hue, 0},
                        {e().fader_source_chroma, e().lineedit_source_chroma, 0},
                        {e().fader_source_luminance, e().lineedit_source_luminance, 50}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.fader->toolTip().toStdString());
        EXPECT_EQ(r.fader->value(), r.value);
        EXPECT_EQ(r.field->text(), QString::number(r.value));
    }
    EXPECT_TRUE(e().button_falloff_steep->isChecked());
    EXPECT_FALSE(e().button_falloff_linear->isChecked());
    EXPECT_TRUE(e().button_influence->isChecked());
    // The enable button mirrors the point's disabled flag, so a point that is not disabled leaves
    // it unchecked.
    EXPECT_FALSE(e().button_enable->isChecked());
    // The swatch colours are written as 8-bit values, so the 16-bit colours are scaled back down.
    EXPECT_TRUE(e().button_color_target->styleSheet().contains("background-color:rgb(255,0,0);"));
    EXPECT_TRUE(e().button_color_source->styleSheet().contains("background-color:rgb(128,128,128);"));
    // The remembered target components follow the point that is not held.
    EXPECT_EQ(e().target_hue, 0.0f);
    EXPECT_EQ(e().target_chroma, 100.0f);
    EXPECT_EQ(e().target_luminance, 50.0f);
    EXPECT_EQ(e().source_hue, 0.0f);
}

TEST_F(cone_editor, a_held_point_does_not_overwrite_the_remembered_values) {
    auto p = add_point(255, 0, 0);
    select(*p);
    e().target_chroma = 40;
    e().target_luminance = 30;
    e().source_hue = 200;
    // pressed marks the point as held. Its hook then still fills the faders from the point, but
    // leaves the three remembered values set above untouched.
    p->pressed = true;
    p->on_change();
    EXPECT_EQ(e().target_chroma, 40.0f);
    EXPECT_EQ(e().target_luminance, 30.0f);
    EXPECT_EQ(e().source_hue, 200.0f);
    EXPECT_EQ(e().fader_target_chroma->value(), 100) << "the faders still show the point";
}

TEST_F(cone_editor, with_only_a_source_marker_selected_the_controls_show_but_act_on_nothing) {
    auto p = add_point(200, 40, 40);
    // The marker is given the point and the point keeps it as original_point; adding it to the
    // scene lets the marker be selected without its point.
    auto* marker = new kv::hcl_lut_cone_item_original_point(p.get());
    p->original_point = marker;
    e().scene->addItem(marker);
    marker->setSelected(true);
    paint();
    for (QWidget* w : point_controls()) EXPECT_TRUE(w->isVisible());
    // With only the marker selected there is no selected cone point, so every control below has no
    // point to act on.
    EXPECT_EQ(e().selected_point(), nullptr);

    const auto before_source = p->color_original;
    const auto before_target = p->color_modified;
    // The flag is set first so that a click on the enable button would show up as a change if it
    // reached the point.
    p->disabled = true;
    // Each kind of point control is tried: a fader, the radius, both flag buttons, a fall-off
    // button and delete. None of them may change the point or the list, nor run the cone hook.
    cone_editor_test::drag_fader(*e().fader_target_hue, 90);
    cone_editor_test::drag_fader(*e().fader_radius, 8192);
    e().button_enable->click();
    e().button_influence->click();
    e().button_falloff_strong->click();
    e().button_delete->click();
    EXPECT_EQ(points().size(), 4u);
    EXPECT_EQ(p->color_original, before_source);
    EXPECT_EQ(p->color_modified, before_target);
    EXPECT_TRUE(p->disabled);
    EXPECT_FALSE(p->show_influence);
    EXPECT_EQ(p->falloff, kv::hcl_lut_cone_item::falloff_linear);
    EXPECT_EQ(p->radius, kv::hcl_lut_cone_item::default_radius);
    EXPECT_EQ(cone_changes, 0);
}

TEST_F(cone_editor, with_two_points_selected_the_controls_follow_the_one_the_scene_lists_first) {
    auto red = add_point(255, 0, 0);
    auto blue = add_point(0, 0, 255);
    red->setSelected(true);
    blue->setSelected(true);
    // Only one hook runs, yet the controls follow whichever point the scene lists first, so the
    // test reads that order instead of assuming red.
    red->on_change();
    const QList<QGraphicsItem*> listed = e().scene->selectedItems();
    ASSERT_EQ(listed.size(), 2);
    auto* first = dynamic_cast<kv::hcl_lut_cone_item*>(listed.first());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(e().selected_point(), first);
    // The fader shows whole units, while hcl_of gives the component in thousandths, hence the
    // division by 1000.
    EXPECT_EQ(e().fader_target_hue->value(), hcl_of(first->color_modified).h / 1000);

    // A fader acts on the same point, and only on it.
    kv::hcl_lut_cone_item* other = first == red.get() ? blue.get() : red.get();
    const auto other_before = other->color_modified;
    cone_editor_test::drag_fader(*e().fader_target_luminance, 20);
    EXPECT_EQ(hcl_of(first->color_modified).l / 1000, 20);
    EXPECT_EQ(other->color_modified, other_before);
}

// Both keys click the delete button; with nothing selected they change nothing.
TEST_F(cone_editor, delete_and_backspace_remove_the_selected_point_alike) {
    // Each key gets its own new editor, so the second key starts again from the three greys.
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(key);
        // Assigning a new editor destroys the fixture's one, so the hook and the counter are set
        // up again here as SetUp does.
        editor = std::make_unique<kv::hcl_lut_cone>(nullptr);
        editor->cone->on_change = [this] { ++cone_changes; };
        editor->show();
        cone_changes = 0;

        // With nothing selected the key must leave the list alone and run no hook.
        QTest::keyClick(editor.get(), key);
        EXPECT_EQ(points().size(), 3u);
        EXPECT_EQ(cone_changes, 0);

        // The weak pointer shows whether the list held the last owner of the removed point.
        std::weak_ptr<kv::hcl_lut_cone_item> gone = points()[1];
        select(*points()[1]);
        QTest::keyClick(editor.get(), key);
        ASSERT_EQ(points().size(), 2u);
        EXPECT_TRUE(gone.expired());
        // Only the middle grey 128 is gone; the other two keep their order.
        EXPECT_EQ(points()[0]->color_original, colour16(69, 69, 69));
        EXPECT_EQ(points()[1]->color_original, colour16(199, 199, 199));
        EXPECT_EQ(cone_changes, 1);
        EXPECT_EQ(e().scene->items().size(), 3) << "the cone item and two points";
    }
}

TEST_F(cone_editor, add_calls_the_cone_hook_unless_silent_and_binds_the_point_to_the_controls) {
    struct row {
        bool silent;
        int hook_calls;
    };
    // A silent add runs no hook, a normal add runs it once.
    for (const row& r : {row{true, 0}, row{false, 1}}) {
        SCOPED_TRACE(r.silent);
        cone_changes = 0;
        // The hue is read before the add so the check below can show that adding an unselected
        // point changed no control.
        const int hue_before = e().fader_target_hue->value();
        auto p = std::make_shared<kv::hcl_lut_cone_item>(e().cone, 0, 255, 0);
        e().add(p, r.silent);
        EXPECT_EQ(cone_changes, r.hook_calls);
        EXPECT_EQ(points().back(), p);
        EXPECT_EQ(p->parentItem(), e().cone);
        ASSERT_TRUE(bool(p->on_change));
        // Time for the timer a selected point would have started.
        QTest::qWait(20);
        EXPECT_EQ(e().fader_target_hue->value(), hue_before) << "an unselected point changes no control";
        // Its hook is the editor's handler: selected, it fills the controls.
        p->setSelected(true);
        p->on_change();
        // The point was made as pure green, so once selected its target hue of 120 reaches the
        // fader.
        EXPECT_EQ(e().fader_target_hue->value(), 120);
        e().scene->clearSelection();
        // The selection is cleared and the hue fader put back at 180, the value a new editor
        // shows, so the second row starts where the first did.
        e().fader_target_hue->set_value(180, false);
    }
}

TEST_F(cone_editor, a_point_that_arrives_selected_fills_the_controls_a_moment_later) {
    auto p = std::make_shared<kv::hcl_lut_cone_item>(e().cone, 0, 0, 255);
    p->setSelected(true);
    // The point is selected before it is added, so the editor starts a timer and fills the
    // controls only when that timer fires.
    e().add(p, true);
    EXPECT_EQ(e().fader_target_hue->value(), 180) << "not yet";
    // wait_for keeps polling until the blue point's hue of 240 arrives or it gives up.
    EXPECT_TRUE(widget_test::wait_for([&] { return e().fader_target_hue->value() == 240; }));
    EXPECT_EQ(e().lineedit_target_hue->text(), "240");
    EXPECT_EQ(e().target_hue, 240.0f);
}

TEST_F(cone_editor, a_selected_point_removed_before_its_timer_leaves_the_controls_alone) {
    std::weak_ptr<kv::hcl_lut_cone_item> weak;
    {
        // The inner scope drops this owner, and the pop_back below drops the list's, leaving the
        // pending timer with a point that no longer exists.
        auto p = std::make_shared<kv::hcl_lut_cone_item>(e().cone, 0, 0, 255);
        weak = p;
        p->setSelected(true);
        e().add(p, true);
    }
    points().pop_back();
    EXPECT_TRUE(weak.expired());
    QTest::qWait(20);
    EXPECT_EQ(e().fader_target_hue->value(), 180);
    // The controls keep what they showed before, both the fader and the field's text.
    EXPECT_EQ(e().lineedit_target_hue->text(), "0");
}

TEST_F(cone_editor, the_swatch_style_and_the_distance_shortcuts) {
    QWidget swatch;
    // style_color_widget is static and writes the full sheet, the tool tip's colours included,
    // onto any widget.
    kv::hcl_lut_cone::style_color_widget(&swatch, 12, 0, 255);
    EXPECT_EQ(swatch.styleSheet(),
              "QPushButton{border:1px solid black;background-color:rgb(12,0,255);}QToolTip{border:1px solid "
              "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}");

    select(*points()[0]);
    const auto before = points()[0]->color_modified;
    const int radius = points()[0]->radius;
    // Neither distance shortcut changes the selected grey's colours or radius, nor runs the cone
    // hook.
    e().selected_point_distance_increase_modified(1.2f);
    e().selected_point_distance_increase_original(0.8333333f);
    EXPECT_EQ(points()[0]->color_modified, before);
    EXPECT_EQ(points()[0]->radius, radius);
    EXPECT_EQ(cone_changes, 0);
}

TEST(max_factor, table) {
    struct row {
        int value;
        float delta;
        float expected;
    };
    // Each expected value is delta over the room left in that direction: 65535 - 65000 = 535, so
    // 536 gives 536 / 535, and 100 down with -101 gives -1.01. Where there is no room at all the
    // division gives an infinity, and a sum that stays within 0..65535 gives 0.
    const row rows[] = {
        {65000, 536.0f, 536.0f / 535.0f},  // reaches 65536
        {65000, 535.9f, 0.0f},             // stays below
        {65535, 1.0f, std::numeric_limits<float>::infinity()},
        {100, -101.0f, -1.01f},  // falls below 0
        {100, -100.0f, 0.0f},    // reaches 0 exactly
        {0, -1.0f, -std::numeric_limits<float>::infinity()},
        {30000, 0.0f, 0.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_FLOAT_EQ(kv::max_factor(r.value, r.delta), r.expected);
    }
}

TEST(hcl_lut_cone_lifetime, the_editor_takes_its_scene_along_and_spares_points_held_elsewhere) {
    std::shared_ptr<kv::hcl_lut_cone_item> kept;
    QPointer<QGraphicsScene> scene;
    {
        kv::hcl_lut_cone editor(nullptr);
        // The pick hook is a no-op here; it only has to be set.
        editor.request_color_pick = [](std::function<void(kv::pixel_argb)>, bool) {};
        scene = editor.scene;
        // kept is a second owner of the first point, so the point must outlive the editor.
        kept = editor.cone->points[0];
        editor.cone->points[2]->setSelected(true);
        editor.show();
    }
    // QPointer turns null once the scene is deleted, which shows that the editor's destruction
    // took its scene along.
    EXPECT_TRUE(scene.isNull());
    ASSERT_TRUE(kept);
    // The surviving point is left with no scene and no parent, so it points at nothing the editor
    // owned.
    EXPECT_EQ(kept->scene(), nullptr);
    EXPECT_EQ(kept->parentItem(), nullptr);
    EXPECT_EQ(kept->color_original, colour16(69, 69, 69));
}

// Hiding the window on destruction moves the focus out of a field, which
// reports its edit; the editor is half gone by then.
TEST(hcl_lut_cone_lifetime, an_editor_destroyed_with_a_focused_field_reports_nothing) {
    std::shared_ptr<kv::hcl_lut_cone_item> kept;
    int hook_calls = 0;
    {
        kv::hcl_lut_cone editor(nullptr);
        editor.cone->on_change = [&] { ++hook_calls; };
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        editor.activateWindow();
        // The window must be active before a field can take the focus.
        QApplication::setActiveWindow(&editor);
        editor.cone->points[0]->setSelected(true);
        editor.cone->points[0]->on_change();
        editor.repaint();
        kept = editor.cone->points[0];
        // Both fields are focused in turn and given new text, so the editor is destroyed with an
        // edit still pending in the radius field and in the hue field.
        for (kv::lineedit* field : {editor.lineedit_radius, editor.lineedit_target_hue}) {
            field->setFocus();
            ASSERT_TRUE(widget_test::wait_for([&] { return field->hasFocus(); }));
            field->setText("7");
        }
        // The counter is reset so that only calls made during the destruction are counted.
        hook_calls = 0;
    }
    EXPECT_EQ(hook_calls, 0);
    EXPECT_FALSE(bool(kept->on_change)) << "a point kept elsewhere no longer calls the editor";
}

TEST_F(cone_editor, undo_and_redo_only_emit_their_signals) {
    // The spies count the emissions; neither click may touch the points or run the hook.
    QSignalSpy undo(editor.get(), &kv::hcl_lut_cone::undo_clicked);
    QSignalSpy redo(editor.get(), &kv::hcl_lut_cone::redo_clicked);
    QTest::mouseClick(e().button_undo, Qt::LeftButton);
    QTest::mouseClick(e().button_redo, Qt::LeftButton);
    QTest::mouseClick(e().button_redo, Qt::LeftButton);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(redo.count(), 2);
    EXPECT_EQ(points().size(), 3u);
    EXPECT_EQ(cone_changes, 0);
}

}  // namespace
