// Parameter values reaching the editor's controls.
#include "editor_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace VSTGUI;
using editor_test::editor;

// Grey, black and white have no hue, and a full-turn red sits where the hue range wraps. Setting
// any of them must leave the hue slider and field where the green put them, while the slider's red
// still follows the new colour (0.5 gives 127.5).
TEST(EditorBinding, GreyBlackWhiteAndFullTurnRedKeepTheHue) {
    const struct {
        const char* what;
        float r, g, b;
    } cases[] = {{"grey", 0.5f, 0.5f, 0.5f}, {"black", 0, 0, 0}, {"white", 1, 1, 1}, {"full-turn red", 1, 0.2f, 0.2f}};
    for (const auto& c : cases) {
        editor e;
        e.select(0);
        e.use_point(0, 0.2f, 0.6f, 0.3f);  // a green: hue well inside the range
        const float hue_before = e.ui->hue_slider[0]->getValue();
        const std::string field_before = e.ui->hue_field[0]->getText();
        // The starting hue must be clearly above 0, so that a fall back to the start of the range
        // would show.
        ASSERT_GT(hue_before, 0.1f);
        e.set_colour("Source", 0, c.r, c.g, c.b, false);
        EXPECT_EQ(e.ui->hue_slider[0]->getValue(), hue_before) << c.what;
        EXPECT_EQ(e.ui->hue_field[0]->getText(), field_before) << c.what;
        EXPECT_DOUBLE_EQ(e.ui->hue_slider[0]->red, c.r * 255.0) << c.what;
    }
    // A plain colour moves all three sliders.
    editor e;
    e.use_point(0, 0.2f, 0.6f, 0.3f);
    e.select(0);
    const float chroma_before = e.ui->chroma_slider[0]->getValue();
    e.set_colour("Source", 0, 0.5f, 0.5f, 0.5f, false);
    EXPECT_NE(e.ui->chroma_slider[0]->getValue(), chroma_before);
    // Grey has no chroma, so the chroma field reads "0".
    EXPECT_EQ(e.ui->chroma_field[0]->getText(), "0");
}

// A change from the host to point 3's colour moves the selection to 3, while a change from the
// editor leaves it on 1. Either way, the cone marks 3 as in use and stores its colour.
TEST(EditorBinding, AHostColourChangeSelectsItsPointAnEditorOneDoesNot) {
    const struct {
        bool from_host;
        int selected_after;
    } cases[] = {{true, 3}, {false, 1}};
    for (const auto& c : cases) {
        editor e;
        e.use_point(1, 0.8f, 0.1f, 0.1f);
        e.select(1);
        e.set_colour("Source", 3, 0.1f, 0.2f, 0.9f, c.from_host);
        EXPECT_EQ(e.ui->cone->selectedPoint, c.selected_after) << c.from_host;
        EXPECT_TRUE(e.ui->cone->inUse[3]);
        // The float 0.9f is widened first, because it is not exactly 0.9; the cone holds 0.9f *
        // 255.
        EXPECT_DOUBLE_EQ(e.ui->cone->sourceBlue[3], double(0.9f) * 255.0);
        const int32_t tag = kv1::tag_of(kv1::uid("Source Color " + std::to_string(c.selected_after)));
        EXPECT_EQ(e.ui->hue_slider[0]->getTag(), tag) << "the point controls show the selected point";
    }
}

TEST(EditorBinding, AFocusedFieldOrADraggedSliderStays) {
    editor e;
    e.use_point(0, 0.2f, 0.6f, 0.3f);
    e.select(0);
    // Typing into the chroma field: its parameter's changes leave it alone.
    e.frame()->setFocusView(e.ui->chroma_field[0]);
    const std::string chroma_text = e.ui->chroma_field[0]->getText();
    const float chroma_value = e.ui->chroma_slider[0]->getValue();
    e.set_colour("Source", 0, 0.7f, 0.2f, 0.2f, true);
    EXPECT_EQ(e.ui->chroma_field[0]->getText(), chroma_text);
    EXPECT_EQ(e.ui->chroma_slider[0]->getValue(), chroma_value);
    EXPECT_NE(e.ui->luma_field[0]->getText(), "") << "the other fields follow";
    e.frame()->setFocusView(nullptr);

    // While the luminance slider is dragged it is not moved, its side keeps
    // its saved values; its field still shows the slider's value.
    kv1::CLumaSlider* luma = e.ui->luma_slider[0];
    // beginEdit marks the slider as being dragged while the host changes the colour.
    luma->beginEdit();
    const float luma_value = luma->getValue();
    const double saved_hue = e.ui->hue_slider[0]->savedValue;
    e.set_colour("Source", 0, 0.9f, 0.9f, 0.1f, true);
    EXPECT_EQ(luma->getValue(), luma_value);
    EXPECT_EQ(e.ui->hue_slider[0]->savedValue, saved_hue) << "a busy sibling keeps the saved values";
    // The luminance field still shows the slider's own value times 100, truncated.
    EXPECT_EQ(e.ui->luma_field[0]->getText(), std::to_string(int(luma_value * 100.0)));
    luma->endEdit();
}

TEST(EditorBinding, EqualValuesMarkNothingDirty) {
    editor e;
    e.use_point(2, 0.3f, 0.4f, 0.5f);
    e.select(2);
    // Pending redraws are flushed and the views are marked clean, so that any dirty flag set below
    // comes from the calls under test.
    e.frame()->invalidateDirtyViews();
    auto radius = e.param<kv1::cparameter_continuous_v1>("Radius 2");
    for (CView* v : std::initializer_list<CView*>{e.ui->cone, e.ui->hue_slider[0], e.ui->color_panel[0],
                                                  e.ui->radius_slider, e.ui->radius_field})
        v->setDirty(false);
    // Pushing parameters whose values have not changed must mark none of these views dirty.
    e.ui->set_control_from_parameter(e.colour("Source", 2), false);
    e.ui->set_control_from_parameter(radius, false);
    for (CView* v : std::initializer_list<CView*>{e.ui->cone, e.ui->hue_slider[0], e.ui->color_panel[0],
                                                  e.ui->radius_slider, e.ui->radius_field})
        EXPECT_FALSE(v->isDirty()) << v->getViewSize().left << "," << v->getViewSize().top;
    // A real change to the radius dirties its slider, and the field takes the parameter's own text
    // for its new value, which starts with "200".
    radius->set_value(200, false);
    EXPECT_TRUE(e.ui->radius_slider->isDirty());
    std::string text;
    ASSERT_TRUE(radius->get_string_from_value(radius->get_param_value(), text, 3));
    EXPECT_EQ(e.ui->radius_field->getText(), text);
    EXPECT_EQ(text.substr(0, 3), "200");
}

// The flags of point 4, which is not selected, must reach only the cone's arrays. The point
// buttons keep showing point 0's values: mask 0, auto radius 0 and enabled 1.
TEST(EditorBinding, FlagsOfAPointThatIsNotSelectedReachOnlyTheCone) {
    editor e;
    e.use_point(0, 0.3f, 0.4f, 0.5f);
    e.use_point(4, 0.6f, 0.4f, 0.5f);
    e.select(0);
    const struct {
        const char* name;
        bool kv1::CBiCone::*unused;
    } flags[] = {{"Enabled 4", nullptr}, {"Mask 4", nullptr}, {"Auto Radius 4", nullptr}};
    (void)flags;
    e.param<kv1::cparameter_boolean_v1>("Mask 4")->set_value(true, true);
    e.param<kv1::cparameter_boolean_v1>("Auto Radius 4")->set_value(true, true);
    e.param<kv1::cparameter_boolean_v1>("Enabled 4")->set_value(false, true);
    EXPECT_TRUE(e.ui->cone->masked[4]);
    EXPECT_TRUE(e.ui->cone->autoRadius[4]);
    EXPECT_FALSE(e.ui->cone->enabled[4]);
    EXPECT_EQ(e.ui->mask_button->getValue(), 0.f);
    EXPECT_EQ(e.ui->auto_radius_button->getValue(), 0.f);
    EXPECT_EQ(e.ui->enabled_button->getValue(), 1.f);
    EXPECT_FALSE(e.ui->radius_blocker->isVisible());
    // The selected point's auto radius covers the radius controls.
    e.param<kv1::cparameter_boolean_v1>("Auto Radius 0")->set_value(true, true);
    EXPECT_TRUE(e.ui->radius_blocker->isVisible());
    // Besides showing the blocker, the radius field stops taking focus.
    EXPECT_FALSE(e.ui->radius_field->wantsFocus());
}

// Point 5's Enabled and Radius are changed but its colours stay at their defaults, so it is not in
// use. Only a colour away from its default makes it in use.
TEST(EditorBinding, ThePointsAreInUseOnlyWithAColourAwayFromItsDefault) {
    editor e;
    e.param<kv1::cparameter_boolean_v1>("Enabled 5")->set_value(false, true);
    e.param<kv1::cparameter_continuous_v1>("Radius 5")->set_value(9, true);
    e.ui->update_controls(false);
    for (int p = 0; p < 6; ++p) EXPECT_FALSE(e.ui->cone->inUse[p]) << p;
    e.set_colour("Target", 5, 0.1f, 0.1f, 0.1f, false);
    EXPECT_TRUE(e.ui->cone->inUse[5]);
}

}  // namespace
