// The editor's frame, panels and controls as built: sizes that follow the
// window and the bundle images, what starts hidden, texts per language, the
// reset gesture and an editor whose frame could not open.
#include "editor_fixture.h"
#include "editor/layout_tables.h"

#include <gtest/gtest.h>

namespace {

using namespace VSTGUI;
using editor_test::editor;

// Each case maps a screen size to the frame the editor takes. For 1280x720 the frame is 1152x528.
// The preview gets 1152 − 494 = 658 points of width, and the toolbar and side column share the
// right 494. The three panels keep fixed sizes whatever the window.
TEST(EditorLayout, FrameAndColumnFollowTheWindowSize) {
    struct {
        int sw, sh;
        double W, H;
    } cases[] = {{1000, 700, 1024, 528}, {1280, 720, 1152, 528}, {1920, 1080, 1728, 923}};
    for (const auto& c : cases) {
        editor e(c.sw, c.sh);
        ASSERT_TRUE(e.frame()) << c.W;
        EXPECT_EQ(e.frame()->getViewSize(), CRect(0, 0, c.W, c.H));
        EXPECT_EQ(e.ui->preview_scroll->getViewSize(), CRect(0, 0, c.W - 494, c.H)) << c.W;
        EXPECT_EQ(e.ui->preview->getViewSize(), CRect(0, 0, c.W - 494, c.H));
        EXPECT_EQ(e.ui->toolbar->getViewSize(), CRect(c.W - 494, 0, c.W, 64));
        // The side column starts below the 64-point toolbar and runs to the frame's bottom.
        EXPECT_EQ(e.ui->side_scroll->getViewSize(), CRect(c.W - 494, 64, c.W, c.H));
        EXPECT_EQ(e.ui->point_panel->getViewSize().getSize(), CPoint(482, 550));
        EXPECT_EQ(e.ui->skin_panel->getViewSize().getSize(), CPoint(482, 130));
        EXPECT_EQ(e.ui->global_panel->getViewSize().getSize(), CPoint(482, 120));
        // Taller than 864 points: the whole column fits, no scroll bar.
        const bool fits = c.H >= 864;
        // Of the three cases only 1920x1080 gives a frame at least 864 tall (923), so only there
        // must the visible part of the column reach 800 points.
        EXPECT_EQ(e.ui->side_scroll->getVisibleContentArea().getHeight() >= 800, fits) << c.H;
        EXPECT_EQ(e.ui->side_scroll->getScrollOffset().y, 0) << "the column starts at its top";
    }
}

// Every position here derives from the cone image's width and height, so a different bundle image
// moves the whole row. The two asserts pin the image sizes the expected numbers were worked out
// from.
TEST(EditorLayout, ToolRowAndColumnsFollowTheConeImage) {
    editor e;
    kv1::huvola_ui& ui = *e.ui;
    const double wc = ui.cone->getWidth();
    // Centres the cone in the 482-wide panel: (482 − 440) / 2 = 21.
    const double x0 = (482 - wc) / 2;
    ASSERT_EQ(wc, 440) << "the bundle's cone image";
    ASSERT_EQ(x0, 21);
    EXPECT_EQ(ui.cone->getViewSize().left, 21);
    EXPECT_EQ(ui.cone->getViewSize().top, 11);
    // The tool row sits 16 points below the cone, and each button is 23 wide and 22 tall.
    const double yt = ui.cone->getHeight() + 16;
    const struct {
        CView* view;
        double left, right;
    } row[] = {
        {ui.eyedropper_add_button, 21, 44},    {ui.mask_button, 246, 269},
        {ui.auto_radius_button, 274, 297},     {ui.enabled_button, 302, 325},
        {ui.auto_radius_all_button, 382, 405}, {ui.delete_point_button, 410, 433},
        {ui.delete_all_button, 438, 461},
    };
    for (const auto& r : row) {
        EXPECT_EQ(r.view->getViewSize(), CRect(r.left, yt, r.right, yt + 22)) << r.left;
    }
    // The row ends at the cone's right edge; the columns start at x0 and x0 + 240.
    EXPECT_EQ(ui.delete_all_button->getViewSize().right, x0 + wc);
    // The left slider column starts at 21 and the right one at 21 + 240 = 261; each slider is 176
    // wide.
    EXPECT_EQ(ui.hue_slider[0]->getViewSize(), CRect(21, 417, 197, 433));
    EXPECT_EQ(ui.hue_slider[1]->getViewSize(), CRect(261, 417, 437, 433));
    EXPECT_EQ(ui.luma_field[1]->getViewSize(), CRect(437, 455, 473, 475));
    // The right luma field, from 437 to 473, still ends inside the 482-wide panel.
    EXPECT_LE(ui.luma_field[1]->getViewSize().right, 482);
    EXPECT_EQ(ui.pipette_button[1]->getViewSize(), CRect(379, 387, 402, 409));
    EXPECT_EQ(ui.color_panel[0]->getViewSize(), CRect(167, 387, 189, 409));
    // The radius group moves down by one fall-off image.
    const double hs = ui.fall_off_switch->getHeight();
    ASSERT_EQ(hs, 20) << "the bundle's fall-off strip";
    // The 20-tall switch occupies 483 to 503, and the radius slider starts 5 below it, at 508.
    EXPECT_EQ(ui.fall_off_switch->getViewSize().top, 483);
    EXPECT_EQ(ui.fall_off_switch->getViewSize().bottom, 503);
    EXPECT_EQ(ui.radius_slider->getViewSize(), CRect(21, 508, 197, 524));
    // The blocker spans the slider and its field, from 21 to 241, and is taller than either of
    // them.
    EXPECT_EQ(ui.radius_blocker->getViewSize(), CRect(21, 506, 241, 530));
    EXPECT_EQ(ui.radius_field->getViewSize(), CRect(197, 506, 233, 526));
    // Skin-tone and global rows, fields beside their sliders, boxes 7 further.
    EXPECT_EQ(ui.boost_field->getViewSize(), CRect(417, 38, 453, 58));
    EXPECT_EQ(ui.global_luminance_slider->getViewSize(), CRect(95, 80, 271, 96));
    // The slider ends at 271, a 36-wide field beside it ends at 307, and the box starts 7 further,
    // at 314.
    EXPECT_EQ(ui.global_luminance_x8_box->getViewSize(), CRect(314, 80, 364, 96));
}

// Tool buttons carry the action tags, and views with neither a parameter nor an action carry 0.
// Parameter controls carry tag_of of their parameter's uid, whether it is looked up through the
// component or built from the name.
TEST(EditorLayout, TagsComeFromTheComponentAndTheActions) {
    editor e;
    kv1::huvola_ui& ui = *e.ui;
    EXPECT_EQ(uint32_t(ui.delete_point_button->getTag()), 0xC8BB9BD0u);
    EXPECT_EQ(uint32_t(ui.delete_all_button->getTag()), 0x01E2162Du);
    EXPECT_EQ(uint32_t(ui.eyedropper_add_button->getTag()), 0x6A9F6A11u);
    EXPECT_EQ(uint32_t(kv1::action_tag::three_way), 0x07914E55u);
    EXPECT_EQ(uint32_t(kv1::action_tag::two_way), 0xEE564AB8u);
    EXPECT_EQ(uint32_t(kv1::action_tag::undo), 0x71FD4ACFu);
    EXPECT_EQ(uint32_t(kv1::action_tag::redo), 0x7412E5E9u);
    EXPECT_EQ(ui.auto_radius_all_button->getTag(), 0);
    EXPECT_EQ(ui.cone->getTag(), 0);
    // When the editor opens, the right column's hue field is bound to Target Color 0.
    EXPECT_EQ(ui.hue_field[1]->getTag(),
              kv1::tag_of(e.component->get_parameter(std::string("Target Color 0"))->get_uid()));
    EXPECT_EQ(ui.global_chroma_x8_box->getTag(), kv1::tag_of(kv1::uid("Global Chroma x8")));
    // No colour pick is armed when the editor opens.
    EXPECT_EQ(ui.pick_tag, kv1::invalid_uid);
}

// Controls of a single point are hidden when the editor opens. The cone, the all-points tools and
// the skin and global rows are visible.
TEST(EditorLayout, PointControlsStartHidden) {
    editor e;
    kv1::huvola_ui& ui = *e.ui;
    CView* hidden[] = {ui.mask_button,       ui.auto_radius_button, ui.enabled_button,  ui.delete_point_button,
                       ui.hue_slider[0],     ui.chroma_slider[1],   ui.luma_slider[0],  ui.hue_field[1],
                       ui.pipette_button[0], ui.color_panel[1],     ui.fall_off_switch, ui.radius_slider,
                       ui.radius_field,      ui.radius_blocker};
    // The failure message prints the view's position, since the views have no names to print.
    for (CView* v : hidden) EXPECT_FALSE(v->isVisible()) << v->getViewSize().left << "," << v->getViewSize().top;
    CView* shown[] = {
        ui.cone,           ui.eyedropper_add_button, ui.auto_radius_all_button, ui.delete_all_button,
        ui.protect_slider, ui.skin_hue_field,        ui.contrast_x8_box,        ui.global_luminance_slider};
    for (CView* v : shown) EXPECT_TRUE(v->isVisible()) << v->getViewSize().left << "," << v->getViewSize().top;
    // Undo, redo, 2-way and 3-way are the panel's other shown buttons.
    int shown_tools = 0;
    // Only direct children of the point panel that are CKVButtons count: the three shown tools
    // listed above plus the four named in the comment make seven.
    for (uint32_t i = 0; i < ui.point_panel->getNbViews(); ++i)
        if (auto* b = dynamic_cast<kv1::CKVButton*>(ui.point_panel->getView(i))) shown_tools += b->isVisible() ? 1 : 0;
    EXPECT_EQ(shown_tools, 7);
}

// Collects, in child order, the texts of a panel's direct children that are plain labels.
// CTextEdit derives from CTextLabel, so the second check drops the editable fields, whose texts
// are values rather than captions.
std::vector<std::string> label_texts(VSTGUI::CViewContainer* panel) {
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < panel->getNbViews(); ++i)
        if (auto* l = dynamic_cast<CTextLabel*>(panel->getView(i)); l && !dynamic_cast<CTextEdit*>(l))
            texts.push_back(l->getText());
    return texts;
}

// Language 0 gives English, 1 gives German, and 7 gets the same English texts as 0. In every case
// the toolbar's preset caption stays untranslated.
TEST(EditorLayout, TextsFollowTheHostLanguage) {
    const struct {
        uint32_t language;
        std::vector<std::string> point, skin, global;
        std::string eyedropper_tip;
    } cases[] = {
        {0,
         {"Source", "H", "C", "L", "Target", "H", "C", "L", "Radius:"},
         {"Protect Skin Tones", "Boost Skin Tones", "Skin Tone Hue"},
         {"Contrast:", "Chroma:", "Luminance:"},
         "Create a new point by picking a color."},
        {1,
         {"Quelle", "H", "C", "L", "Ziel", "H", "C", "L", "Radius:"},
         {"Hauttöne Schützen", "Hauttöne Verstärken", "Farbton Haut"},
         {"Kontrast:", "Sättigung:", "Helligkeit:"},
         "Erzeugt einen neuen Punkt durch Auswählen einer Farbe."},
        {7,
         {"Source", "H", "C", "L", "Target", "H", "C", "L", "Radius:"},
         {"Protect Skin Tones", "Boost Skin Tones", "Skin Tone Hue"},
         {"Contrast:", "Chroma:", "Luminance:"},
         "Create a new point by picking a color."},
    };
    for (const auto& c : cases) {
        editor e(1280, 720, c.language);
        EXPECT_EQ(label_texts(e.ui->point_panel), c.point) << c.language;
        EXPECT_EQ(label_texts(e.ui->skin_panel), c.skin) << c.language;
        EXPECT_EQ(label_texts(e.ui->global_panel), c.global) << c.language;
        EXPECT_EQ(e.ui->eyedropper_add_button->getTooltipText(), c.eyedropper_tip);
        EXPECT_TRUE(e.ui->skin_panel->getView(0)->getTooltipText().empty()) << "labels have no tooltip";
        EXPECT_EQ(e.ui->toolbar->preset_name->getText(), "Preset:") << "not translated";
    }
}

// Only a plain Alt+left click resets the slider to its default. Control, no modifier, or Alt
// together with Shift leave it alone.
TEST(EditorLayout, AltClickResetsAndControlClickDoesNot) {
    editor e;
    const struct {
        int32_t buttons;
        bool resets;
    } cases[] = {
        {kLButton | kAlt, true}, {kLButton | kControl, false}, {kLButton, false}, {kLButton | kAlt | kShift, false}};
    for (const auto& c : cases)
        EXPECT_EQ(e.ui->contrast_slider->checkDefaultValue(CButtonState(c.buttons)), c.resets) << c.buttons;
}

// The panel background keeps one rendered size per distinct panel size, here three: point, skin
// and global. A full redraw must reuse them.
TEST(EditorLayout, PanelSizesArePreparedOnce) {
    editor e(1920, 1080);
    ASSERT_TRUE(e.ui->panel_background);
    EXPECT_EQ(e.ui->panel_background->cachedSizes(), 3u);
    e.frame()->invalid();
    // Forces a complete redraw of the invalidated frame.
    e.frame()->updateWindow(true);
    EXPECT_EQ(e.ui->panel_background->cachedSizes(), 3u) << "drawing the panels renders no new size";
}

// A non-null content view that names no window makes building the frame fail, yet open still
// reports true. The editor is then left with no frame and no controls.
TEST(EditorLayout, AFrameThatCannotOpenLeavesAClosedSafeView) {
    editor e(1280, 720, 0, false);
    e.window->content_view = reinterpret_cast<void*>(uintptr_t(1));  // names no window
    EXPECT_TRUE(e.ui->open(e.window));
    EXPECT_FALSE(e.ui->frame);
    EXPECT_EQ(e.ui->cone, nullptr);
    // Everything that may reach a view without controls does nothing.
    e.set_colour("Source", 2, 0.5f, 0.2f, 0.1f, true);
    e.ui->select_first_point();
    e.ui->undo_step();
    EXPECT_TRUE(e.ui->idle());
    kv1::image picture;
    e.ui->set_preview_image(picture);
    // Closing without a frame is allowed and leaves the frame null.
    e.ui->close();
    EXPECT_FALSE(e.ui->frame);
}

// Closing clears Mask 3 and Global Bypass even when they were set. A later open on a new window
// then builds a new frame with attached controls.
TEST(EditorLayout, CloseResetsMasksAndBypassAndASecondOpenBuildsAFreshFrame) {
    editor e;
    e.param<kv1::cparameter_boolean_v1>("Mask 3")->set_value(true, false);
    e.param<kv1::cparameter_boolean_v1>("Global Bypass")->set_value(true, false);
    CFrame* first = e.frame();
    e.ui->close();
    EXPECT_FALSE(e.param<kv1::cparameter_boolean_v1>("Mask 3")->get_value());
    EXPECT_FALSE(e.param<kv1::cparameter_boolean_v1>("Global Bypass")->get_value());
    EXPECT_FALSE(e.ui->frame);
    e.ui->close();  // again: only the resets
    EXPECT_TRUE(e.ui->idle());
    // The second open needs a new window, made at the editor's rect.
    e.window = kv1::window_factory::get_instance("").create_window(e.ui->get_rect(), "Huvola", nullptr);
    ASSERT_TRUE(e.open());
    ASSERT_TRUE(e.frame());
    (void)first;
    // The new cone view is attached to the new frame.
    EXPECT_TRUE(e.ui->cone->isAttached());
}

}  // namespace
