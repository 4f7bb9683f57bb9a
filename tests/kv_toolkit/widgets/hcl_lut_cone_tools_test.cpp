// The tool row of the cone editor: grey sets, the new-point pipette, the
// flags of the selected point, automatic radii and deleting.
#include "hcl_lut_cone_fixture.h"

#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/lineedit.h"

#include <QGraphicsScene>
#include <QTest>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using cone_editor_test::colour16;
using cone_editor_test::editor_fixture;

namespace {

// cone_tools replaces the colour picker with a recorder, so a test can deliver a colour later by
// calling pick.
class cone_tools : public editor_fixture {
protected:
    void SetUp() override {
        editor_fixture::SetUp();
        // Nothing is picked here: the callback is stored and the request counted, and whether the
        // picker was asked for unmodified colours is kept.
        e().request_color_pick = [this](std::function<void(kv::pixel_argb)> callback, bool unmodified) {
            ++pick_requests;
            pick_unmodified = unmodified;
            pick = std::move(callback);
        };
        // Each new point from the pipette counts as one undo step.
        e().new_point_added_from_color_picker = [this] { ++undo_steps; };
    }

    // The main window's hook: automatic radii first, then the preview.
    void bind_hook_like_the_window() {
        // The automatic radii are recomputed on each hook call, as the main window's hook does.
        e().cone->on_change = [this] {
            ++cone_changes;
            e().update_auto_radii();
        };
    }

    // (grey, radius) of every point in list order.
    std::vector<std::pair<int, int>> greys_and_radii() {
        std::vector<std::pair<int, int>> out;
        for (const auto& p : points()) {
            EXPECT_EQ(p->color_original.r, p->color_original.g);
            // Dividing by 257 undoes colour16, giving back the 8-bit grey.
            out.emplace_back(p->color_original.r / 257, p->radius);
        }
        return out;
    }

    std::function<void(kv::pixel_argb)> pick;
    int pick_requests = 0;
    bool pick_unmodified = false;
    int undo_steps = 0;
};

using grey_list = std::vector<std::pair<int, int>>;

TEST_F(cone_tools, two_way_and_three_way_add_only_the_points_the_cone_lacks) {
    // Every step starts from an empty cone, so each expected list is the whole history.
    QTest::mouseClick(e().button_delete_all, Qt::LeftButton);
    ASSERT_TRUE(points().empty());

    struct step {
        std::string what;
        std::function<void()> act;
        grey_list expected;
        int added;
    };
    const std::vector<step> steps = {
        {"2-way on an empty cone",
         [&] { QTest::mouseClick(e().button_2way, Qt::LeftButton); },
         {{58, 54000}, {186, 57000}},
         2},
        {"2-way again", [&] { QTest::mouseClick(e().button_2way, Qt::LeftButton); }, {{58, 54000}, {186, 57000}}, 0},
        {"2-way after the grey-58 radius changed",
         [&] {
             // A grey-58 point whose radius differs from the set's no longer counts as present, so
             // a grey 58 with the set's radius is appended after the existing points.
             points()[0]->radius = 50000;
             QTest::mouseClick(e().button_2way, Qt::LeftButton);
         },
         {{58, 50000}, {186, 57000}, {58, 54000}},
         1},
        {"a changed flag or fall-off still counts as present",
         [&] {
             // Only colour and radius decide whether a grey is present; the disabled flag and the
             // fall-off do not.
             points()[1]->disabled = true;
             points()[1]->falloff = 2;
             QTest::mouseClick(e().button_2way, Qt::LeftButton);
         },
         {{58, 50000}, {186, 57000}, {58, 54000}},
         0},
        {"3-way",
         [&] { QTest::mouseClick(e().button_3way, Qt::LeftButton); },
         {{58, 50000}, {186, 57000}, {58, 54000}, {71, 22930}, {128, 40061}, {199, 40061}},
         3},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        cone_changes = 0;
        steps[i].act();
        // cone_changes is reset before each step, so each step's hook calls are counted alone.
        EXPECT_EQ(greys_and_radii(), steps[i].expected);
        // Each added point runs the hook, and the tool once more at the end.
        EXPECT_EQ(cone_changes, steps[i].added + 1);
    }
}

TEST_F(cone_tools, a_changed_target_makes_the_grey_point_missing) {
    QTest::mouseClick(e().button_delete_all, Qt::LeftButton);
    QTest::mouseClick(e().button_2way, Qt::LeftButton);
    // Changing only the red channel of grey 186's target makes that point not match, so a second
    // grey 186 with an unchanged target is added.
    points()[1]->color_modified.r = 0;
    QTest::mouseClick(e().button_2way, Qt::LeftButton);
    ASSERT_EQ(points().size(), 3u);
    EXPECT_EQ(points()[2]->color_modified, colour16(186, 186, 186));
}

TEST_F(cone_tools, three_way_on_a_new_editor_adds_only_grey_71) {
    QTest::mouseClick(e().button_3way, Qt::LeftButton);
    // Grey 128 and grey 199 with radius 40061 match the 3-way set; grey 69 does not stand in for
    // grey 71.
    EXPECT_EQ(greys_and_radii(), (grey_list{{69, 22930}, {128, 40061}, {199, 40061}, {71, 22930}}));
}

TEST_F(cone_tools, with_automatic_radii_for_all_a_second_two_way_adds_both_points_again) {
    bind_hook_like_the_window();
    QTest::mouseClick(e().button_delete_all, Qt::LeftButton);
    QTest::mouseClick(e().button_auto_radius_all, Qt::LeftButton);
    ASSERT_TRUE(e().button_auto_radius_all->isChecked()) << "an empty cone keeps the click's state";
    // With every point automatic, the hook's recomputation moves the radii away from the set's
    // fixed values. The points then no longer match the set, and the next 2-way click adds both
    // again.
    QTest::mouseClick(e().button_2way, Qt::LeftButton);
    ASSERT_EQ(points().size(), 2u);
    for (const auto& p : points()) {
        EXPECT_TRUE(p->auto_radius);
        EXPECT_NE(p->radius, 54000);
        EXPECT_NE(p->radius, 57000);
    }
    QTest::mouseClick(e().button_2way, Qt::LeftButton);
    EXPECT_EQ(points().size(), 4u);
}

TEST_F(cone_tools, delete_all_then_the_pipette_leaves_one_selected_point) {
    bind_hook_like_the_window();
    QTest::mouseClick(e().button_delete_all, Qt::LeftButton);
    EXPECT_TRUE(points().empty());
    EXPECT_TRUE(e().button_auto_radius->isHidden());
    EXPECT_FALSE(e().button_auto_radius_all->isChecked());
    EXPECT_EQ(e().scene->items().size(), 1) << "only the cone item";

    QTest::mouseClick(e().button_pipette_new, Qt::LeftButton);
    ASSERT_EQ(pick_requests, 1);
    EXPECT_TRUE(pick_unmodified);
    EXPECT_TRUE(e().button_pipette_new->isChecked()) << "checked until a colour arrives";
    cone_changes = 0;
    // Calling the stored callback plays the part of the picker delivering white.
    pick(kv::pixel_argb(255, 255, 255, 255));

    ASSERT_EQ(points().size(), 1u);
    const auto& p = *points()[0];
    EXPECT_TRUE(p.isSelected());
    EXPECT_EQ(e().selected_point(), &p);
    EXPECT_EQ(p.color_original, colour16(255, 255, 255));
    EXPECT_EQ(p.color_modified, colour16(255, 255, 255));
    EXPECT_EQ(p.radius, 21845) << "a lone point keeps its radius";
    EXPECT_FALSE(e().button_pipette_new->isChecked());
    EXPECT_EQ(undo_steps, 1);
    EXPECT_EQ(cone_changes, 2) << "once from adding, once at the end";
    EXPECT_EQ(e().target_luminance, 100.0f);
    EXPECT_EQ(e().source_luminance, 100.0f);
    EXPECT_EQ(e().lineedit_target_luminance->text(), "100");
    EXPECT_TRUE(e().button_auto_radius->isVisible());
    EXPECT_FALSE(e().button_auto_radius->isChecked());
    EXPECT_TRUE(e().fader_radius->isEnabled());
    // The radius controls show the point's radius: trunc(sqrt(21845)) / 2.
    EXPECT_EQ(e().lineedit_radius->text(), "73");
}

TEST_F(cone_tools, a_picked_point_takes_the_automatic_radius_of_the_all_points_button) {
    bind_hook_like_the_window();
    // The all-points button is clicked before the pick so that the new point inherits its state.
    QTest::mouseClick(e().button_auto_radius_all, Qt::LeftButton);  // every point automatic
    QTest::mouseClick(e().button_pipette_new, Qt::LeftButton);
    pick(kv::pixel_argb(255, 10, 200, 30));
    ASSERT_EQ(points().size(), 4u);
    const auto& p = *points()[3];
    EXPECT_TRUE(p.auto_radius);
    EXPECT_TRUE(e().button_auto_radius->isChecked());
    EXPECT_FALSE(e().fader_radius->isEnabled());
    EXPECT_FALSE(e().lineedit_radius->isEnabled());
    EXPECT_TRUE(e().button_auto_radius_all->isChecked());
    // Once automatic, the radius is recomputed against the three greys rather than kept.
    EXPECT_NE(p.radius, 21845);
}

TEST_F(cone_tools, the_pipettes_only_toggle_without_a_pick_hook) {
    // With no pick hook the pipettes ask for nothing, so each click only toggles its own check
    // state.
    e().request_color_pick = nullptr;
    for (kv::button_dark* pipette : {e().button_pipette_new, e().button_pipette_source, e().button_pipette_target}) {
        QTest::mouseClick(pipette, Qt::LeftButton);
        EXPECT_TRUE(pipette->isChecked());
        QTest::mouseClick(pipette, Qt::LeftButton);
        EXPECT_FALSE(pipette->isChecked());
    }
    EXPECT_EQ(points().size(), 3u);
    EXPECT_EQ(cone_changes, 0);
}

TEST_F(cone_tools, a_second_click_unchecks_the_new_point_pipette_without_asking_again) {
    QTest::mouseClick(e().button_pipette_new, Qt::LeftButton);
    // The second click only unchecks; the pick count stays at the single request.
    QTest::mouseClick(e().button_pipette_new, Qt::LeftButton);
    EXPECT_FALSE(e().button_pipette_new->isChecked());
    EXPECT_EQ(pick_requests, 1);
}

TEST_F(cone_tools, delete_with_two_points_selected_removes_the_first_listed) {
    points()[0]->setSelected(true);
    points()[2]->setSelected(true);
    // Which of the two comes first is the scene's listing order, so the test looks it up instead
    // of assuming it.
    auto* first = dynamic_cast<kv::hcl_lut_cone_item*>(e().scene->selectedItems().first());
    ASSERT_NE(first, nullptr);
    kv::hcl_lut_cone_item* second = first == points()[0].get() ? points()[2].get() : points()[0].get();
    const auto second_colour = second->color_original;
    QTest::mouseClick(e().button_delete, Qt::LeftButton);
    ASSERT_EQ(points().size(), 2u);
    for (const auto& p : points()) EXPECT_NE(p.get(), first);
    // After the delete, the remaining selected point becomes the selected point.
    EXPECT_EQ(e().selected_point(), second);
    EXPECT_EQ(second->color_original, second_colour);
    EXPECT_EQ(cone_changes, 1);
}

TEST_F(cone_tools, delete_spares_a_point_still_held_elsewhere_but_takes_it_out_of_the_scene) {
    // The test keeps its own owner, so the delete removes the point from the list and the scene
    // without destroying it.
    std::shared_ptr<kv::hcl_lut_cone_item> held = points()[1];
    select(*held);
    QTest::mouseClick(e().button_delete, Qt::LeftButton);
    EXPECT_EQ(points().size(), 2u);
    EXPECT_EQ(held->scene(), nullptr);
    EXPECT_EQ(held->parentItem(), nullptr);
    EXPECT_EQ(held->color_original, colour16(128, 128, 128));
}

TEST_F(cone_tools, auto_radius_for_all_switches_all_on_then_all_off) {
    bind_hook_like_the_window();
    // One point is already automatic; the click must still turn all of them on, not toggle each
    // one.
    points()[1]->auto_radius = true;
    select(*points()[0]);
    QTest::mouseClick(e().button_auto_radius_all, Qt::LeftButton);
    for (const auto& p : points()) EXPECT_TRUE(p->auto_radius);
    EXPECT_TRUE(e().button_auto_radius->isChecked());
    EXPECT_FALSE(e().fader_radius->isEnabled());
    EXPECT_FALSE(e().lineedit_radius->isEnabled());
    EXPECT_TRUE(e().button_auto_radius_all->isChecked());
    // Grey 69 now reaches exactly to grey 128: (128 - 69) * 257 * sqrt(3).
    EXPECT_EQ(points()[0]->radius, 26263);

    QTest::mouseClick(e().button_auto_radius_all, Qt::LeftButton);
    // The second click turns every point off, and the radii stay as the automatic pass left them.
    for (const auto& p : points()) EXPECT_FALSE(p->auto_radius);
    EXPECT_FALSE(e().button_auto_radius->isChecked());
    EXPECT_TRUE(e().fader_radius->isEnabled());
    EXPECT_FALSE(e().button_auto_radius_all->isChecked());
    EXPECT_EQ(points()[0]->radius, 26263) << "a fixed radius stays where the automatic one left it";
}

TEST_F(cone_tools, auto_radius_follows_the_button_for_the_selected_point) {
    select(*points()[2]);
    // The button acts on the selected point only, with one hook call per click.
    QTest::mouseClick(e().button_auto_radius, Qt::LeftButton);
    EXPECT_TRUE(points()[2]->auto_radius);
    EXPECT_FALSE(points()[0]->auto_radius);
    EXPECT_FALSE(e().fader_radius->isEnabled());
    EXPECT_EQ(cone_changes, 1);
    QTest::mouseClick(e().button_auto_radius, Qt::LeftButton);
    EXPECT_FALSE(points()[2]->auto_radius);
    EXPECT_TRUE(e().fader_radius->isEnabled());
    EXPECT_EQ(cone_changes, 2);
}

// What a press on a point in the cone asks of the editor.
TEST_F(cone_tools, a_pressed_point_shows_its_radius_controls) {
    // The values go true, false, true, so each state is tried after the other.
    for (bool automatic : {true, false, true}) {
        SCOPED_TRACE(automatic);
        // The button is hidden first so the check shows that show_radius_controls reveals it.
        e().button_auto_radius->hide();
        e().show_radius_controls(automatic);
        EXPECT_FALSE(e().button_auto_radius->isHidden());
        EXPECT_EQ(e().button_auto_radius->isChecked(), automatic);
        EXPECT_EQ(e().fader_radius->isEnabled(), !automatic);
        EXPECT_EQ(e().lineedit_radius->isEnabled(), !automatic);
    }
}

TEST_F(cone_tools, influence_and_enable_flip_the_selected_points_flags) {
    auto& p = *points()[1];
    select(p);
    struct step {
        kv::button_dark* button;
        bool influence, disabled;
    };
    // Influence also enables the point again.
    const step steps[] = {{e().button_enable, false, true}, {e().button_influence, true, false},
                          {e().button_enable, true, true},  {e().button_enable, true, false},
                          {e().button_enable, true, true},  {e().button_influence, false, false}};
    int calls = 0;
    for (const step& s : steps) {
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(p.show_influence, s.influence);
        EXPECT_EQ(p.disabled, s.disabled);
        EXPECT_EQ(cone_changes, ++calls);
        if (s.button == e().button_influence) {
            EXPECT_FALSE(e().button_enable->isChecked());
        }
    }
    for (const auto& other : {points()[0], points()[2]}) {
        EXPECT_FALSE(other->show_influence);
        EXPECT_FALSE(other->disabled);
    }
}

TEST_F(cone_tools, tools_for_the_selected_point_do_nothing_without_one) {
    for (kv::button_dark* b : {e().button_auto_radius, e().button_influence, e().button_enable, e().button_delete}) {
        // The point buttons are hidden with nothing selected, so they are shown to let the click
        // reach them.
        b->show();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_EQ(points().size(), 3u);
    for (const auto& p : points()) {
        EXPECT_FALSE(p->auto_radius);
        EXPECT_FALSE(p->show_influence);
        EXPECT_FALSE(p->disabled);
    }
    EXPECT_EQ(cone_changes, 0);
    EXPECT_TRUE(e().button_enable->isChecked()) << "the checkable ones still toggle";
}

}  // namespace
