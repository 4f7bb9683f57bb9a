// The cone tools, the colour pick, Ctrl+Z and the editor's history.
#include "editor_fixture.h"
#include "kit_fixtures.h"
#include "macos_dialogs.h"

#include <gtest/gtest.h>

namespace mac = platform::macos;

namespace {

using namespace VSTGUI;
using editor_test::editor;

// Finds a point-panel tool button by tag among the panel's direct children, and returns nullptr
// when no button matches.
kv1::CKVButton* tool(const editor& e, int32_t tag) {
    for (uint32_t i = 0; i < e.ui->point_panel->getNbViews(); ++i)
        if (auto* b = dynamic_cast<kv1::CKVButton*>(e.ui->point_panel->getView(i)); b && b->getTag() == tag) return b;
    return nullptr;
}

void press_tool(const editor& e, int32_t tag) {
    e.click(tool(e, tag));
}

// Reads only the red channel of a point's source colour. The greys the tools make are checked
// through it and through the target's blue.
float grey_of(const editor& e, int p) {
    return e.colour("Source", p)->get_value().red;
}

// Each case presses a tool, then checks the greys and radii given to points from the first free
// slot on. Pressing 3-way twice still leaves only three points in use. With five points used, slot
// 5 alone is free, so it takes the first grey, 71/255, with radius 75.
TEST(EditorTools, TwoAndThreeWayGreys) {
    const struct {
        const char* what;
        int32_t tag;
        int presses;
        int used_before;
        std::vector<float> greys;  // of points used_before.. in order
        std::vector<float> radii;
    } cases[] = {
        {"2-way", kv1::action_tag::two_way, 1, 0, {59 / 255.f, 187 / 255.f}, {100, 100}},
        {"3-way", kv1::action_tag::three_way, 1, 0, {71 / 255.f, 129 / 255.f, 200 / 255.f}, {75, 100, 100}},
        {"3-way twice", kv1::action_tag::three_way, 2, 0, {71 / 255.f, 129 / 255.f, 200 / 255.f}, {75, 100, 100}},
        {"3-way with five points", kv1::action_tag::three_way, 1, 5, {71 / 255.f}, {75}},
    };
    for (const auto& c : cases) {
        editor e(1920, 1080);
        // Fills points 0 to used_before − 1 with distinct colours.
        for (int p = 0; p < c.used_before; ++p) e.use_point(p, 0.9f, 0.1f * p, 0.1f);
        for (int i = 0; i < c.presses; ++i) press_tool(e, c.tag);
        for (size_t k = 0; k < c.greys.size(); ++k) {
            const int p = c.used_before + int(k);
            EXPECT_EQ(grey_of(e, p), c.greys[k]) << c.what << " point " << p;
            EXPECT_EQ(e.colour("Target", p)->get_value().blue, c.greys[k]) << c.what;
            EXPECT_EQ(e.param<kv1::cparameter_continuous_v1>("Radius " + std::to_string(p))->get_value(), c.radii[k]);
        }
        int used = 0;
        for (int p = 0; p < 6; ++p) used += e.in_use(p) ? 1 : 0;
        // Counting the in-use flags of all six points shows the tool added exactly as many points
        // as there are greys listed.
        EXPECT_EQ(used, c.used_before + int(c.greys.size())) << c.what;
        EXPECT_EQ(e.ui->cone->selectedPoint, -1) << "the selection does not change";
    }
}

// With all six points in use the eyedropper cannot add one. An alert shows in the host language,
// the queued answer closes it, and the button drops back without arming a pick.
TEST(EditorTools, EyedropperWithSixPointsWarnsInTheHostLanguage) {
    const struct {
        uint32_t language;
        const char* title;
        const char* text;
    } cases[] = {{0, "Warning", "Maximum number of control points reached."},
                 {1, "Warnung", "Die maximale Anzahl Kontrollpunkte ist erreicht."}};
    for (const auto& c : cases) {
        editor e(1920, 1080, c.language);
        for (int p = 0; p < 6; ++p) e.use_point(p, 0.9f, 0.1f * p, 0.1f);
        const size_t shown = mac::shown_alerts().size();
        // Queues the answer the next alert receives, so the test does not wait on the alert.
        mac::push_alert_answer(true);
        press_tool(e, kv1::action_tag::eyedropper_add);
        ASSERT_EQ(mac::shown_alerts().size(), shown + 1);
        EXPECT_EQ(mac::shown_alerts().back().title, c.title);
        EXPECT_EQ(mac::shown_alerts().back().text, c.text);
        EXPECT_EQ(e.ui->eyedropper_add_button->getValue(), 0.f);
        EXPECT_EQ(e.ui->pick_tag, kv1::invalid_uid);
    }
}

// Runs once with bypass off and once with it on before the pick, and checks that bypass returns to
// that value once the pick is made.
TEST(EditorTools, APickBypassesUntilTheClickAndARightClickKeepsItArmed) {
    for (bool bypass_before : {false, true}) {
        editor e(1920, 1080);
        e.use_point(0, 0.9f, 0.1f, 0.1f);
        e.use_point(2, 0.1f, 0.1f, 0.9f);
        auto bypass = e.param<kv1::cparameter_boolean_v1>("Global Bypass");
        bypass->set_value(bypass_before, false);
        press_tool(e, kv1::action_tag::eyedropper_add);
        EXPECT_TRUE(bypass->get_value()) << "the preview shows the footage itself";
        EXPECT_EQ(e.ui->pick_tag, kv1::uid_of_tag(kv1::action_tag::eyedropper_add));
        // Sets the colour the preview reports at the click: 51, 102, 153 out of 255.
        e.ui->preview_scroll->pickedColor = CColor(51, 102, 153, 255);
        const CPoint over = e.centre(e.ui->preview);
        // A right click over the preview neither picks a colour nor disarms the pick.
        e.click_at(over, kRButton);
        EXPECT_EQ(e.ui->pick_tag, kv1::uid_of_tag(kv1::action_tag::eyedropper_add)) << "still armed";
        e.click_at(over, kLButton);
        EXPECT_EQ(e.ui->pick_tag, kv1::invalid_uid);
        EXPECT_EQ(bypass->get_value(), bypass_before);
        // Point 1, the first free slot, takes the colour and is selected.
        EXPECT_FLOAT_EQ(e.colour("Source", 1)->get_value().green, 102 / 255.f);
        EXPECT_FLOAT_EQ(e.colour("Target", 1)->get_value().blue, 153 / 255.f);
        EXPECT_EQ(e.ui->cone->selectedPoint, 1);
        EXPECT_EQ(e.ui->eyedropper_add_button->getValue(), 0.f);
    }
}

// The right pipette arms a pick for the selected point's target colour only. The pick changes the
// target and leaves the source's red at 0.9.
TEST(EditorTools, APipettePicksTheSelectedPointsColour) {
    editor e(1920, 1080);
    e.use_point(3, 0.9f, 0.1f, 0.1f);
    e.select(3);
    e.click(e.ui->pipette_button[1]);
    EXPECT_EQ(e.ui->pick_tag, kv1::uid("Target Color 3"));
    e.ui->preview_scroll->pickedColor = CColor(128, 128, 128, 255);
    e.click(e.ui->preview);
    EXPECT_FLOAT_EQ(e.colour("Target", 3)->get_value().red, 128 / 255.f);
    EXPECT_FLOAT_EQ(e.colour("Source", 3)->get_value().red, 0.9f);
    EXPECT_EQ(e.ui->pipette_button[1]->getValue(), 0.f);
}

TEST(EditorTools, OneUndoStepPerDragNoneForTheAllPointsButton) {
    editor e(1920, 1080);
    e.select(0);
    e.use_point(0, 0.9f, 0.1f, 0.1f);
    // Positions are counted from after the point was set up.
    const int32_t pos = e.ui->ui_state_pos;
    e.drag(e.ui->contrast_slider, 20, 120);
    EXPECT_EQ(e.ui->ui_state_pos, pos + 1);
    // The all-points radius button records no undo step, while the 3-way tool records one.
    e.click(e.ui->auto_radius_all_button);
    EXPECT_EQ(e.ui->ui_state_pos, pos + 1);
    press_tool(e, kv1::action_tag::three_way);
    EXPECT_EQ(e.ui->ui_state_pos, pos + 2);
}

// Ctrl+Z is handled (1) even with nothing to undo, and changes nothing. Ctrl+Y is not handled
// (-1), and Ctrl+Shift+Z redoes.
TEST(EditorTools, ControlZWithoutHistoryAndUndoRedoOfADrag) {
    editor e(1920, 1080);
    EXPECT_EQ(e.key('z', MODIFIER_CONTROL), 1);
    EXPECT_EQ(e.ui->ui_state_pos, 0);
    // An undo with an empty history must not reveal the point controls.
    EXPECT_FALSE(e.ui->hue_slider[0]->isVisible());
    EXPECT_EQ(e.key('y', MODIFIER_CONTROL), -1);

    auto contrast = e.param<kv1::cparameter_continuous_v1>("Global Contrast");
    e.drag(e.ui->contrast_slider, 20, 120);
    const float dragged = contrast->get_value();
    ASSERT_NE(dragged, 0.f);
    EXPECT_EQ(e.key('z', MODIFIER_CONTROL), 1);
    EXPECT_EQ(contrast->get_value(), 0.f);
    EXPECT_EQ(e.key('z', MODIFIER_CONTROL | MODIFIER_SHIFT), 1);
    EXPECT_EQ(contrast->get_value(), dragged);
}

// The history keeps 32 states while the end counts all 40 edits, so undo reaches back only to 40 −
// 32 = 8.
TEST(EditorTools, FortyEditsUndosAndRedosKeepBothHistoriesTogether) {
    editor e(1920, 1080);
    e.select(0);
    e.use_point(0, 0.5f, 0.5f, 0.5f);  // grey: the hue is the slider's own
    kv1::CHueSlider* hue = e.ui->hue_slider[0];
    std::vector<float> positions;
    for (int i = 0; i < 40; ++i) {
        // The drag targets vary with i, so consecutive edits leave different slider values.
        e.drag(hue, 10 + (i % 7) * 20, 20 + ((i * 3) % 8) * 18);
        positions.push_back(hue->getValue());
    }
    EXPECT_EQ(e.ui->ui_state_count, 32);
    EXPECT_EQ(e.ui->ui_state_end, 40);
    EXPECT_EQ(e.ui->ui_state_pos, 40);
    // Back as far as both histories go, then forward again.
    int undone = 0;
    // After each undo to position n, the slider shows the value recorded after edit n, which is
    // positions[n − 1].
    while (e.ui->ui_state_pos > e.ui->ui_state_end - e.ui->ui_state_count) {
        e.ui->undo_step();
        ++undone;
        const int n = e.ui->ui_state_pos;
        if (n >= 1) {
            EXPECT_EQ(hue->getValue(), positions[size_t(n - 1)]) << n;
        }
    }
    EXPECT_EQ(undone, 32);
    e.ui->undo_step();  // nothing older
    EXPECT_EQ(e.ui->ui_state_pos, 8);
    // Five redos from 8 reach 13, where the hue is that of edit 13 (positions[12]) and point 0 is
    // still selected.
    for (int i = 0; i < 5; ++i) e.ui->redo_step();
    EXPECT_EQ(e.ui->ui_state_pos, 13);
    EXPECT_EQ(hue->getValue(), positions[12]);
    EXPECT_EQ(e.ui->cone->selectedPoint, 0);
    // An edit after undos moves the position on without lowering the end.
    e.drag(hue, 30, 90);
    EXPECT_EQ(e.ui->ui_state_pos, 14);
    EXPECT_EQ(e.ui->ui_state_end, 40);
}

}  // namespace
