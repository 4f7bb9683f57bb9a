// Editor controls writing the component's parameters: selection, Delete
// Point, Delete All, the fall-off switch, buttons at exactly 0.5 and the
// value fields.
#include "editor_fixture.h"
#include "kit_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using editor_test::editor;

// Selecting point 2 must re-tag every point control, on both colour sides and among the point's
// switches and radius, with the tag of its parameter name ending in 2.
TEST(EditorActions, SelectionReTagsThePointControlsAndDeselectionUsesMinusOne) {
    editor e;
    e.use_point(2, 0.7f, 0.3f, 0.2f);
    e.select(2);
    const struct {
        CControl* control;
        const char* name;
    } tagged[] = {{e.ui->hue_slider[0], "Source Color 2"},
                  {e.ui->luma_field[1], "Target Color 2"},
                  {e.ui->pipette_button[1], "Target Color 2"},
                  {e.ui->enabled_button, "Enabled 2"},
                  {e.ui->mask_button, "Mask 2"},
                  {e.ui->fall_off_switch, "Fall Off 2"},
                  {e.ui->radius_field, "Radius 2"}};
    // Each tag is compared with the one derived from "<name> <index>", so the control's parameter
    // is found by that name. The name is streamed so a failing row says which control it was.
    for (const auto& t : tagged) EXPECT_EQ(t.control->getTag(), kv1::tag_of(kv1::uid(t.name))) << t.name;
    EXPECT_TRUE(e.ui->hue_slider[0]->isVisible());
    // The slider keeps red in 0..255. Point 2 was given red 0.7, so it must now show 0.7 * 255 =
    // 178.5, which proves it was refreshed from point 2 and not left as it was.
    EXPECT_NEAR(e.ui->hue_slider[0]->red, 0.7 * 255, 1e-3) << "refreshed from point 2";
    // Deselection is selection of -1: the controls take the tags of names ending in -1, are
    // hidden, and the hue slider's saved value becomes -1.
    e.select(-1);
    EXPECT_EQ(e.ui->hue_slider[0]->getTag(), kv1::tag_of(kv1::uid("Source Color -1")));
    EXPECT_EQ(e.ui->radius_slider->getTag(), kv1::tag_of(kv1::uid("Radius -1")));
    EXPECT_FALSE(e.ui->hue_slider[0]->isVisible());
    EXPECT_EQ(e.ui->hue_slider[0]->savedValue, -1.0);
}

// Point 1 gets a non-default radius and mask so that their reset can be seen. Point 2 stays in use
// to show that only the selected point is touched.
TEST(EditorActions, DeletePointResetsOnlyTheSelectedPoint) {
    editor e;
    e.use_point(1, 0.7f, 0.3f, 0.2f);
    e.use_point(2, 0.2f, 0.3f, 0.7f);
    e.param<kv1::cparameter_continuous_v1>("Radius 1")->set_value(30, false);
    e.param<kv1::cparameter_boolean_v1>("Mask 1")->set_value(true, false);
    e.select(1);
    // A click is imitated by giving the button value 1 and then calling valueChanged directly, the
    // way a control notifies its listener.
    e.ui->delete_point_button->setValue(1.f);
    e.ui->valueChanged(e.ui->delete_point_button);
    // in_use checks both colours, so both of point 1's colours must be back at default, along with
    // its radius and mask, and the cone must be left with no selection.
    EXPECT_FALSE(e.in_use(1));
    EXPECT_TRUE(e.param<kv1::cparameter_continuous_v1>("Radius 1")->get_is_default());
    EXPECT_FALSE(e.param<kv1::cparameter_boolean_v1>("Mask 1")->get_value());
    EXPECT_TRUE(e.in_use(2));
    EXPECT_EQ(e.ui->cone->selectedPoint, -1);
    EXPECT_FALSE(e.ui->cone->inUse[1]);
    // With no point selected the names end in -1: nothing is reset.
    e.ui->valueChanged(e.ui->delete_point_button);
    EXPECT_TRUE(e.in_use(2));
}

// Points 0 and 5 are put in use, while four global switches, Enabled 3 and six continuous values
// are moved off their defaults, so that every kind of parameter has something to reset.
TEST(EditorActions, DeleteAllResetsAllFiftyTwo) {
    editor e;
    e.use_point(0, 0.7f, 0.3f, 0.2f);
    e.use_point(5, 0.2f, 0.3f, 0.7f);
    e.select(5);
    const char* booleans[] = {"Global Bypass", "Global Contrast x8", "Global Chroma x8", "Global Luminance x8",
                              "Enabled 3"};
    // Flipping each boolean rather than setting it to true moves it off its default whatever that
    // default is.
    for (const char* b : booleans)
        e.param<kv1::cparameter_boolean_v1>(b)->set_value(!e.param<kv1::cparameter_boolean_v1>(b)->get_value(), false);
    const char* values[] = {"Protect Skin Tones", "Boost Skin Tones", "Skin Tone Hue",
                            "Global Contrast",    "Global Chroma",    "Global Luminance"};
    for (const char* v : values) e.param<kv1::cparameter_continuous_v1>(v)->set_value(12, false);
    e.ui->delete_all_button->setValue(1.f);
    e.ui->valueChanged(e.ui->delete_all_button);
    const int n = e.component->get_parameter_count();
    // Pinning the count at 52 makes the loop below check exactly the parameter set this test
    // expects. Each failing parameter is reported by name.
    ASSERT_EQ(n, 52);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(e.component->get_parameter(i)->get_is_default()) << e.component->get_parameter(i)->get_name();
    EXPECT_EQ(e.ui->cone->selectedPoint, -1);
}

TEST(EditorActions, FallOffPositionsAndHalfwayButtons) {
    editor e;
    e.use_point(0, 0.7f, 0.3f, 0.2f);
    e.select(0);
    const struct {
        float position;
        int fall_off;
    } falls[] = {{0.f, 1}, {0.5f, 2}, {1.f, 3}};
    for (const auto& f : falls) {
        e.ui->fall_off_switch->setValue(f.position);
        e.ui->valueChanged(e.ui->fall_off_switch);
        EXPECT_EQ(e.param<kv1::cparameter_integral_v1>("Fall Off 0")->get_value(), f.fall_off) << f.position;
    }
    const struct {
        float value;
        bool on;
    } halves[] = {{0.5f, false}, {0.50001f, true}, {0.f, false}};
    for (const auto& h : halves) {
        e.ui->mask_button->setValue(h.value);
        e.ui->valueChanged(e.ui->mask_button);
        EXPECT_EQ(e.param<kv1::cparameter_boolean_v1>("Mask 0")->get_value(), h.on) << h.value;
        e.ui->contrast_x8_box->setValue(h.value);
        e.ui->valueChanged(e.ui->contrast_x8_box);
        EXPECT_EQ(e.param<kv1::cparameter_boolean_v1>("Global Contrast x8")->get_value(), h.on) << h.value;
    }
}

// No point is ever selected here, so the button must write all six Auto Radius parameters itself.
// Value 1 gives true and value 0 gives false, by the same > 0.5 rule.
TEST(EditorActions, AllPointsAutoRadiusWritesAllSixWithOrWithoutSelection) {
    editor e;
    for (float v : {1.f, 0.f}) {
        e.ui->auto_radius_all_button->setValue(v);
        e.ui->valueChanged(e.ui->auto_radius_all_button);
        for (int p = 0; p < 6; ++p)
            EXPECT_EQ(e.param<kv1::cparameter_boolean_v1>("Auto Radius " + std::to_string(p))->get_value(), v > 0.5f);
    }
    // Five on shows off; the sixth switches the toggle on.
    for (int p = 0; p < 5; ++p)
        e.param<kv1::cparameter_boolean_v1>("Auto Radius " + std::to_string(p))->set_value(true, true);
    // Points 0 to 4 are set from the host, yet the toggle still reads 0, because it shows on only
    // once all six are on.
    EXPECT_EQ(e.ui->auto_radius_all_button->getValue(), 0.f);
    e.param<kv1::cparameter_boolean_v1>("Auto Radius 5")->set_value(true, true);
    EXPECT_EQ(e.ui->auto_radius_all_button->getValue(), 1.f);
}

// In each row, text is typed into one field of source point 0. "180" degrees is saved as pi
// radians. "12abc" is read as far as its number goes. "abc" reads 0. "1e300" is saved unchanged. "
// 40" skips its leading spaces. "nan" and "inf" change nothing at all.
TEST(EditorActions, HueChromaAndLuminanceFields) {
    const struct {
        const char* text;
        int field;  // 0 hue, 1 chroma, 2 luminance
        bool changes;
        double saved;
    } cases[] = {
        {"180", 0, true, M_PI}, {"12abc", 1, true, 12}, {"abc", 2, true, 0},   {"1e300", 1, true, 1e300},
        {"nan", 0, false, -2},  {"inf", 2, false, -2},  {"  40", 2, true, 40},
    };
    for (const auto& c : cases) {
        editor e;
        // Each case gets its own editor, so one row's saved value cannot carry into the next. The
        // point is selected before it is put in use.
        e.select(0);
        e.use_point(0, 0.2f, 0.6f, 0.3f);
        const kv1::param_argb before = e.colour("Source", 0)->get_value();
        kv1::CKVTextEdit* fields[3] = {e.ui->hue_field[0], e.ui->chroma_field[0], e.ui->luma_field[0]};
        kv1::CColorComponentSlider* sliders[3] = {e.ui->hue_slider[0], e.ui->chroma_slider[0], e.ui->luma_slider[0]};
        const double saved_before = sliders[c.field]->savedValue;
        fields[c.field]->setText(c.text);
        e.ui->valueChanged(fields[c.field]);
        const kv1::param_argb after = e.colour("Source", 0)->get_value();
        // Only red, green and blue are compared, since the fields never set alpha.
        const bool changed = after.red != before.red || after.green != before.green || after.blue != before.blue;
        EXPECT_EQ(changed, c.changes) << c.text;
        // A saved value of -2 marks the rows whose slider must keep the saved value it had before.
        if (c.saved == -2)
            EXPECT_EQ(sliders[c.field]->savedValue, saved_before) << c.text;
        else
            EXPECT_DOUBLE_EQ(sliders[c.field]->savedValue, c.saved) << c.text;
        // Even an accepted 1e300 must leave the knob within the slider's range.
        EXPECT_LE(sliders[c.field]->getValue(), sliders[c.field]->getMax()) << c.text;
    }
}

// Source point 0 is a red, (0.8, 0.2, 0.2). Its hue, held in radians, is turned into whole degrees
// and 180 is added, so the typed text turns the hue half way round.
TEST(EditorActions, TheHueFieldTurnsTheSourceHue) {
    editor e;
    e.select(0);
    e.use_point(0, 0.8f, 0.2f, 0.2f);
    const double hue_before = e.ui->hue_slider[0]->hue;
    e.ui->hue_field[0]->setText(std::to_string(int(hue_before * 180 / M_PI) + 180));
    e.ui->valueChanged(e.ui->hue_field[0]);
    const kv1::param_argb after = e.colour("Source", 0)->get_value();
    EXPECT_LT(after.red, after.green) << "a red turned half way round is a cyan";
    EXPECT_LT(after.red, after.blue);
}

// The rows run in order on one editor, so "wide" after "120" shows that text which is not a number
// leaves the radius at 120. Empty text leaves Protect Skin Tones reading 0.
TEST(EditorActions, RadiusAndGlobalFieldsParseOrChangeNothing) {
    editor e;
    e.select(0);
    e.use_point(0, 0.8f, 0.2f, 0.2f);
    const struct {
        kv1::CKVTextEdit* field;
        const char* name;
        const char* text;
        float expected;
    } cases[] = {
        {e.ui->radius_field, "Radius 0", "120", 120.f},
        {e.ui->radius_field, "Radius 0", "wide", 120.f},
        {e.ui->contrast_field, "Global Contrast", "-40", -40.f},
        {e.ui->protect_field, "Protect Skin Tones", "", 0.f},
    };
    for (const auto& c : cases) {
        c.field->setText(c.text);
        e.ui->valueChanged(c.field);
        EXPECT_FLOAT_EQ(e.param<kv1::cparameter_continuous_v1>(c.name)->get_value(), c.expected) << c.text;
    }
}

// The drag runs from 40 to 140 points right of the slider's left edge, at its vertical centre. If
// the knob does not move, the slider's frame position is printed to show where the drag landed.
TEST(EditorActions, AColourSliderWritesItsColour) {
    editor e(1920, 1080);  // the whole column visible
    e.select(0);
    e.use_point(0, 0.8f, 0.2f, 0.2f);
    const float luma_before = e.ui->luma_slider[0]->getValue();
    e.drag(e.ui->luma_slider[0], 40, 140);
    ASSERT_NE(e.ui->luma_slider[0]->getValue(), luma_before)
        << e.ui->luma_slider[0]->translateToFrame().left << " " << e.ui->luma_slider[0]->translateToFrame().top;
    const kv1::param_argb after = e.colour("Source", 0)->get_value();
    // The colour starts at 0.8 + 0.2 + 0.2 = 1.2, so a sum above 1.3 shows that dragging right
    // made it lighter while alpha stayed at 1.
    EXPECT_GT(after.red + after.green + after.blue, 1.3f) << "lighter";
    EXPECT_EQ(after.alpha, 1.f);
    // The field shows the slider's value times 100, truncated to an integer; a value of 0.62 gives
    // "62".
    EXPECT_EQ(e.ui->luma_field[0]->getText(), std::to_string(int(e.ui->luma_slider[0]->getValue() * 100.0)));
}

// Every parameter's whole record, to see that nothing moved.
std::vector<kv1::param_value> all_values(const editor& e) {
    std::vector<kv1::param_value> out;
    for (int i = 0; i < e.component->get_parameter_count(); ++i)
        out.push_back(e.component->get_parameter(i)->get_param_value());
    return out;
}

bool same_records(const std::vector<kv1::param_value>& a, const std::vector<kv1::param_value>& b) {
    // Every record is compared byte for byte, so any bit that moved in any parameter fails the
    // check, not only a change large enough to show.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(kv1::param_value)) == 0;
}

// The value fields of the selected point and of the skin-tone and global
// panels.
std::vector<CTextEdit*> value_fields(const editor& e) {
    // The list holds thirteen fields: the selected point's three source fields (index 0) and three
    // target fields (index 1), the radius, three skin-tone fields and three global fields.
    return {e.ui->hue_field[0],          e.ui->chroma_field[0], e.ui->luma_field[0],  e.ui->hue_field[1],
            e.ui->chroma_field[1],       e.ui->luma_field[1],   e.ui->radius_field,   e.ui->protect_field,
            e.ui->boost_field,           e.ui->skin_hue_field,  e.ui->contrast_field, e.ui->global_chroma_field,
            e.ui->global_luminance_field};
}

// A value field shows its value rounded; passing through the fields with
// Tab, Return or a click elsewhere, typing nothing, changes no parameter.
// The point's colours and the contrast are ones the shown text cannot
// carry exactly.
TEST(EditorActions, PassingThroughTheValueFieldsChangesNoParameter) {
    struct gesture {
        const char* what;
        std::function<void(const editor&)> act;
    };
    const gesture gestures[] = {
        {"Tab through every field, round to the first again",
         [](const editor& e) {
             const std::vector<CTextEdit*> fields = value_fields(e);
             // Focus starts in the first field and is tabbed along until it comes back there. The
             // cap of 100 stops the loop if focus never returns.
             e.click(fields[0]);
             std::set<CView*> visited{e.frame()->getFocusView()};
             do {
                 kit_test::key(e.frame(), 0, VKEY_TAB);
                 visited.insert(e.frame()->getFocusView());
             } while (e.frame()->getFocusView() != fields[0] && visited.size() < 100);
             // visited is a set, so a count of 1 just means the field was reached at least once on
             // the round.
             for (CTextEdit* field : fields) EXPECT_EQ(visited.count(field), 1u) << "Tab missed a field";
         }},
        {"a click into each field, then Return",
         [](const editor& e) {
             for (CTextEdit* field : value_fields(e)) {
                 e.click(field);
                 ASSERT_EQ(e.frame()->getFocusView(), field);
                 kit_test::key(e.frame(), 0, VKEY_RETURN);
             }
         }},
        {"a click into each field, then a click elsewhere",
         [](const editor& e) {
             for (CTextEdit* field : value_fields(e)) {
                 e.click(field);
                 ASSERT_EQ(e.frame()->getFocusView(), field);
                 // The point (2, 2) is clicked as a spot outside every field, so focus must drop
                 // to no view at all.
                 e.click_at(CPoint(2, 2));
                 ASSERT_EQ(e.frame()->getFocusView(), nullptr);
             }
         }},
    };
    for (const gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        editor e(1920, 1080);  // the whole column visible
        // The byte-based colours and a contrast of 58.75 are values that rounded field text cannot
        // carry exactly. If leaving a field re-parsed its shown text, these values would shift.
        e.colour("Target", 0)->set_value({1, 0xEE / 255.f, 0x97 / 255.f, 0x3F / 255.f}, true);
        e.colour("Source", 0)->set_value({1, 0xED / 255.f, 0x9B / 255.f, 0x3E / 255.f}, true);
        e.param<kv1::cparameter_continuous_v1>("Global Contrast")->set_value(58.75f, true);
        e.select(0);
        const std::vector<kv1::param_value> before = all_values(e);
        // Events logged while the editor was being set up are cleared, so that only the gesture's
        // own events are counted.
        e.host->events.clear();
        g.act(e);
        EXPECT_TRUE(same_records(all_values(e), before));
        EXPECT_EQ(e.colour("Source", 0)->get_value().red, 0xED / 255.f);
        EXPECT_EQ(e.colour("Target", 0)->get_value().blue, 0x3F / 255.f);
        EXPECT_EQ(e.param<kv1::cparameter_continuous_v1>("Global Contrast")->get_value(), 58.75f);
        EXPECT_TRUE(e.host->events.empty()) << e.host->events.size() << " parameter events";
    }
}

// A typed value, once committed, is shown as the effect holds it: the
// field's text and its slider's knob are those of an editor opened on that
// value, whether the commit was Return, keypad Enter, Tab or a click
// elsewhere, and also where the value did not change (a decimal comma read
// as far as it goes, a text that is no number).
TEST(EditorActions, ACommittedFieldShowsTheValueTheEffectHolds) {
    struct commit {
        const char* what;
        std::function<void(const editor&)> act;
    };
    const commit commits[] = {
        {"Return", [](const editor& e) { kit_test::key(e.frame(), 0, VKEY_RETURN); }},
        {"keypad Enter", [](const editor& e) { kit_test::key(e.frame(), 0, VKEY_ENTER); }},
        {"Tab", [](const editor& e) { kit_test::key(e.frame(), 0, VKEY_TAB); }},
        {"a click elsewhere", [](const editor& e) { e.click_at(CPoint(2, 2)); }},
    };
    struct typed {
        const char* name;
        float before;
        const char* text;
        float held;  // what the effect holds afterwards
    };
    // "-30" is taken as typed. "1,5" is read as 1, which leaves Global Luminance unchanged at 1
    // but moves Global Chroma from 0 to 1. "abc" leaves the value at 20, and "250" replaces the
    // radius of 100.
    const typed values[] = {
        {"Global Contrast", 5.f, "-30", -30.f}, {"Global Luminance", 1.f, "1,5", 1.f},
        {"Global Chroma", 0.f, "1,5", 1.f},     {"Protect Skin Tones", 20.f, "abc", 20.f},
        {"Radius 0", 100.f, "250", 250.f},
    };
    // The field and the slider that show a parameter.
    const auto controls_of = [](const editor& e, const std::string& name) {
        kv1::huvola_ui& ui = *e.ui;
        if (name == "Global Contrast")
            return std::make_pair(ui.contrast_field, static_cast<CControl*>(ui.contrast_slider));
        if (name == "Global Luminance")
            return std::make_pair(ui.global_luminance_field, static_cast<CControl*>(ui.global_luminance_slider));
        if (name == "Global Chroma")
            return std::make_pair(ui.global_chroma_field, static_cast<CControl*>(ui.global_chroma_slider));
        if (name == "Protect Skin Tones")
            return std::make_pair(ui.protect_field, static_cast<CControl*>(ui.protect_slider));
        // Any other name falls through to the radius pair; in this table only "Radius 0" reaches
        // it.
        return std::make_pair(ui.radius_field, static_cast<CControl*>(ui.radius_slider));
    };
    for (const typed& v : values) {
        SCOPED_TRACE(v.name);
        // A reference editor opened directly on the held value supplies the text and knob position
        // that a committed field must match.
        editor opened(1920, 1080);
        opened.use_point(0, 0.8f, 0.2f, 0.2f);
        opened.param<kv1::cparameter_continuous_v1>(v.name)->set_value(v.held, true);
        opened.select(0);
        const auto shown = controls_of(opened, v.name);
        for (const commit& c : commits) {
            SCOPED_TRACE(c.what);
            // Each commit gets a fresh editor that starts from the row's before value.
            editor e(1920, 1080);  // the whole column visible
            e.use_point(0, 0.8f, 0.2f, 0.2f);
            e.param<kv1::cparameter_continuous_v1>(v.name)->set_value(v.before, true);
            e.select(0);
            const auto [field, slider] = controls_of(e, v.name);
            e.click(field);
            ASSERT_EQ(e.frame()->getFocusView(), field);
            // The text is typed one character at a time through the frame, as from a keyboard.
            for (const char* ch = v.text; *ch; ++ch) kit_test::key(e.frame(), *ch);
            c.act(e);
            // Every commit must also take focus away from the field.
            EXPECT_NE(e.frame()->getFocusView(), field);
            EXPECT_EQ(e.param<kv1::cparameter_continuous_v1>(v.name)->get_value(), v.held);
            EXPECT_EQ(field->getText(), shown.first->getText());
            EXPECT_EQ(slider->getValue(), shown.second->getValue());
        }
    }
}

}  // namespace
