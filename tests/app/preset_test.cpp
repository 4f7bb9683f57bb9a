// The preset value: its exact file text, the way back into controls and
// points, and what a value with missing or odd members gives.
#include "preset.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using kv::json::value;

// A cone item outside any scene; its points are real graphics items.
struct cone_fixture {
    kv::huvola cone{QPixmap(), nullptr};

    kv::hcl_lut_cone_item& add(int r, int g, int b) {
        auto point = std::make_shared<kv::hcl_lut_cone_item>(&cone, r, g, b);
        cone.add(point, true);
        return *point;
    }
};

// What apply_preset handed over, in order.
struct recording_sink {
    std::vector<preset_faders> faders;
    std::vector<std::array<std::optional<bool>, 3>> multipliers;
    kv::huvola* cone = nullptr;

    preset_sink sink() {
        preset_sink s;
        s.set_faders = [this](const preset_faders& f) { faders.push_back(f); };
        s.add_point = [this](std::shared_ptr<kv::hcl_lut_cone_item> p) { cone->add(std::move(p), true); };
        s.set_multipliers = [this](std::optional<bool> c, std::optional<bool> t, std::optional<bool> l) {
            multipliers.push_back({c, t, l});
        };
        return s;
    }
};

// The file text of a look with two points, written out by hand from the
// format: the global object, then the points in list order, one member per
// line, four blanks before each, no line end at the end.
TEST(PresetValue, TwoPointLookHasTheExactFileText) {
    cone_fixture f;
    kv::hcl_lut_cone_item& first = f.add(0, 0, 0);
    first.color_original = {3, 2, 1, 0};
    first.color_modified = {65535, 40000, 7, 0};
    first.falloff = kv::hcl_lut_cone_item::falloff_steep;
    first.radius = 12345;
    first.disabled = true;
    first.show_influence = true;
    kv::hcl_lut_cone_item& second = f.add(0, 0, 0);
    second.color_original = {30000, 20000, 10000, 0};
    second.color_modified = {0, 65535, 0, 0};
    second.auto_radius = true;
    second.setSelected(true);

    preset_controls c;
    c.chroma = -250;
    c.luminance = 12500;
    c.contrast = 7;
    c.contrast_x8 = true;
    c.boost_skin_tones = -100;
    c.protect_skin_tones = 55;
    c.skin_tone_hue = 3;

    const std::string expected =
        "[{\n"
        "    \"slider_chroma\": -250,\n"
        "    \"slider_luminance\": 12500,\n"
        "    \"slider_contrast\": 7,\n"
        "    \"slider_chroma_multiplier\": false,\n"
        "    \"slider_contrast_multiplier\": true,\n"
        "    \"slider_luminance_multiplier\": false,\n"
        "    \"boost_skintones_amount\": -100,\n"
        "    \"protect_skintones_amount\": 55,\n"
        "    \"skintone_hue_amount\": 3\n"
        "}, {\n"
        "    \"color_original_r\": 1,\n"
        "    \"color_original_g\": 2,\n"
        "    \"color_original_b\": 3,\n"
        "    \"color_modified_r\": 7,\n"
        "    \"color_modified_g\": 40000,\n"
        "    \"color_modified_b\": 65535,\n"
        "    \"falloff\": 2,\n"
        "    \"radius\": 12345,\n"
        "    \"disabled\": true,\n"
        "    \"auto_radius\": false,\n"
        "    \"show_influence\": true,\n"
        "    \"selected\": false\n"
        "}, {\n"
        "    \"color_original_r\": 10000,\n"
        "    \"color_original_g\": 20000,\n"
        "    \"color_original_b\": 30000,\n"
        "    \"color_modified_r\": 0,\n"
        "    \"color_modified_g\": 65535,\n"
        "    \"color_modified_b\": 0,\n"
        "    \"falloff\": 0,\n"
        "    \"radius\": 21845,\n"
        "    \"disabled\": false,\n"
        "    \"auto_radius\": true,\n"
        "    \"show_influence\": false,\n"
        "    \"selected\": true\n"
        "}]";
    EXPECT_EQ(preset_text(preset_from(c, f.cone)), expected);
}

// Saved and read back into an empty cone: the same points in the same order
// with radii, flags and selection, the six faders and the three boxes.
TEST(PresetValue, RoundTripThroughTheTextRestoresTheWholeLook) {
    cone_fixture source;
    for (int i = 0; i < 3; ++i) {
        kv::hcl_lut_cone_item& p = source.add(40 * i, 200 - 30 * i, 17 * i + 1);
        p.color_modified = {static_cast<unsigned short>(1000 * i), 50000, static_cast<unsigned short>(65535 - i), 0};
        p.falloff = static_cast<uint8_t>(i);
        p.radius = 5000 + 777 * i;
        p.disabled = i == 1;
        p.auto_radius = i == 2;
        p.show_influence = i == 0;
        p.setSelected(i == 1);
    }
    preset_controls c{-1000, -12500, 1000, true, false, true, 100, 0, -100};
    const value preset = preset_from(c, source.cone);

    const value reread = kv::json::interpret(preset_text(preset));
    ASSERT_EQ(reread, preset);

    cone_fixture target;
    recording_sink r;
    r.cone = &target.cone;
    EXPECT_EQ(apply_preset(reread, &target.cone, r.sink()), 3);
    ASSERT_EQ(r.faders.size(), 1u);
    ASSERT_EQ(r.multipliers.size(), 1u);
    preset_controls back;
    back.chroma = r.faders[0].chroma;
    back.luminance = r.faders[0].luminance;
    back.contrast = r.faders[0].contrast;
    back.boost_skin_tones = r.faders[0].boost_skin_tones;
    back.protect_skin_tones = r.faders[0].protect_skin_tones;
    back.skin_tone_hue = r.faders[0].skin_tone_hue;
    back.chroma_x8 = *r.multipliers[0][0];
    back.contrast_x8 = *r.multipliers[0][1];
    back.luminance_x8 = *r.multipliers[0][2];
    EXPECT_EQ(preset_from(back, target.cone), preset);
    for (const auto& p : target.cone.points) {
        EXPECT_EQ(p->owner, &target.cone);
        // The source colour the point keeps from its creation is the stored one.
        EXPECT_EQ(p->color_original_initial.r, p->color_original.r);
        EXPECT_EQ(p->color_original_initial.b, p->color_original.b);
    }
}

// Missing members keep a new point's values, and so do integers outside
// their field's range: they are not wrapped into it.
TEST(PresetValue, PointMembersMissingOrOutOfRange) {
    struct row {
        const char* text;
        int original_r, modified_g, falloff, radius;
        bool disabled, auto_radius, show_influence, selected;
    };
    const row rows[] = {
        {R"({"color_original_r": 5})", 5, 0, 0, 21845, false, false, false, false},
        {R"({"color_original_r": 65541, "color_modified_g": -1, "falloff": 257})", 0, 0, 0, 21845, false, false, false,
         false},
        {R"({"color_original_r": 0, "radius": 4294967295})", 0, 0, 0, 21845, false, false, false, false},
        {R"({"color_original_r": 65535, "color_modified_g": 65535, "falloff": 255, "radius": -2147483648})", 65535,
         65535, 255, -2147483648, false, false, false, false},
        {R"({"color_original_r": 0, "radius": 100, "auto_radius": true, "selected": true})", 0, 0, 0, 100, false, true,
         false, true},
        {R"({"color_original_r": 0, "selected": false, "disabled": true, "show_influence": true})", 0, 0, 0, 21845,
         true, false, true, false},
        // Kinds the writer never makes are left at the defaults.
        {R"({"color_original_r": 1.5, "radius": "9", "disabled": 1, "selected": "true"})", 0, 0, 0, 21845, false, false,
         false, false},
    };
    for (const row& r : rows) {
        cone_fixture f;
        const auto point = preset_point_from(kv::json::interpret(r.text), &f.cone);
        EXPECT_EQ(point->color_original.r, r.original_r) << r.text;
        EXPECT_EQ(point->color_original_initial.r, r.original_r) << r.text;
        EXPECT_EQ(point->color_modified.g, r.modified_g) << r.text;
        EXPECT_EQ(point->falloff, r.falloff) << r.text;
        EXPECT_EQ(point->radius, r.radius) << r.text;
        EXPECT_EQ(point->disabled, r.disabled) << r.text;
        EXPECT_EQ(point->auto_radius, r.auto_radius) << r.text;
        EXPECT_EQ(point->show_influence, r.show_influence) << r.text;
        EXPECT_EQ(point->isSelected(), r.selected) << r.text;
    }
}

// What reaches the window from the global object and from odd elements.
TEST(PresetValue, GlobalObjectAndOddElements) {
    struct row {
        const char* text;
        int points;
        std::vector<int> chroma_of_fader_calls;  // one entry per set_faders call
        int protect;                             // of the last call
        std::vector<std::array<std::optional<bool>, 3>> multipliers;
    };
    const std::optional<bool> none;
    const row rows[] = {
        // Without "slider_chroma" the faders stay; the boxes still apply.
        {R"([{"slider_luminance": 9, "slider_contrast_multiplier": true}])", 0, {}, 0, {{none, true, none}}},
        // Missing or non-integer fader members count as 0.
        {R"([{"slider_chroma": 12, "protect_skintones_amount": "50"}])", 0, {12}, 0, {}},
        {R"([{"slider_chroma": 1.5, "protect_skintones_amount": 50}])", 0, {0}, 50, {}},
        // Integers pass as they are for the faders to hold in their ranges;
        // beyond int they are saturated, never wrapped (4294967396 would
        // wrap to 100).
        {R"([{"slider_chroma": 4294967396, "protect_skintones_amount": 101}])", 0, {INT_MAX}, 101, {}},
        {R"([{"slider_chroma": -4294967196, "protect_skintones_amount": -9223372036854775807}])",
         0,
         {INT_MIN},
         INT_MIN,
         {}},
        // A point may carry a box; elements that are not objects are skipped.
        {R"([1, "x", null, {"color_original_r": 1, "slider_chroma_multiplier": false}])",
         1,
         {},
         0,
         {{false, none, none}}},
        {"[]", 0, {}, 0, {}},
        // Not an array: nothing at all.
        {R"({"slider_chroma": 3})", 0, {}, 0, {}},
    };
    for (const row& r : rows) {
        cone_fixture f;
        recording_sink rec;
        rec.cone = &f.cone;
        EXPECT_EQ(apply_preset(kv::json::interpret(r.text), &f.cone, rec.sink()), r.points) << r.text;
        EXPECT_EQ(int(f.cone.points.size()), r.points) << r.text;
        std::vector<int> chroma;
        for (const auto& call : rec.faders) chroma.push_back(call.chroma);
        EXPECT_EQ(chroma, r.chroma_of_fader_calls) << r.text;
        if (!rec.faders.empty()) {
            EXPECT_EQ(rec.faders.back().protect_skin_tones, r.protect) << r.text;
        }
        EXPECT_EQ(rec.multipliers, r.multipliers) << r.text;
    }
}

// Files with numbers that their fields cannot hold apply all the same: the
// rest of the preset as written, a point member that would wrap (a colour's
// low 16 bits, the fall-off's low 8, a radius beyond 32 bits) or that is no
// number (NaN and Infinity read as null) counts as missing, and the fader
// members reach the faders as integers. Fader members count only in a global
// object with "slider_chroma", point members only in points.
TEST(PresetValue, MembersTheirFieldsCannotHoldCountAsMissing) {
    struct point_values {
        int original_r, modified_b, falloff, radius;
    };
    struct row {
        const char* text;
        std::vector<int> chroma_luminance_protect_hue;  // empty: the faders stay
        std::vector<point_values> points;
    };
    const row rows[] = {
        {R"([{"slider_chroma": 1000, "slider_luminance": -12500, "protect_skintones_amount": 0},
             {"color_original_r": 65535, "falloff": 0, "radius": 2147483647}])",
         {1000, -12500, 0, 0},
         {{65535, 0, 0, 2147483647}}},
        {R"([{"slider_chroma": "x", "slider_contrast": 1.5}, {"color_original_r": 7, "radius": "9"}, 3, "y"])",
         {0, 0, 0, 0},
         {{7, 0, 0, 21845}}},
        {R"({"slider_chroma": 5000})", {}, {}},  // not a preset: applies nothing
        {R"([{"skintone_hue_amount": 101}])", {}, {}},
        {R"([{"slider_chroma": 5000, "skintone_hue_amount": -101}])", {5000, 0, 0, -101}, {}},
        {R"([{"slider_chroma": 0}, {"color_original_r": 1, "color_modified_b": 65536, "falloff": -1}])",
         {0, 0, 0, 0},
         {{1, 0, 0, 21845}}},
        {R"([{"color_original_r": 65537, "color_modified_b": 70000, "falloff": 257, "radius": 12}])",
         {},
         {{0, 0, 0, 12}}},
        {R"([{"slider_chroma": 0}, {"color_original_r": 1, "radius": -2147483649}, {"color_original_r": 2}])",
         {0, 0, 0, 0},
         {{1, 0, 0, 21845}, {2, 0, 0, 21845}}},
        {R"([{"color_original_r": NaN, "color_modified_b": 9, "radius": Infinity}])", {}, {{0, 9, 0, 21845}}},
        {R"([{"color_original_r": 3, "radius": 1.0e999, "falloff": 99999999999999999999999}])", {}, {{3, 0, 0, 21845}}},
        {R"([{"slider_luminance": -inf}])", {}, {}},
        {R"([{"slider_chroma": -nan, "slider_luminance": 12500.5, "protect_skintones_amount": 50}])",
         {0, 0, 50, 0},
         {}},
        {R"([{"color_original_r": 0, "slider_chroma": 99999}, {"falloff": 300}])", {}, {{0, 0, 0, 21845}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        cone_fixture f;
        recording_sink rec;
        rec.cone = &f.cone;
        EXPECT_EQ(apply_preset(kv::json::interpret(r.text), &f.cone, rec.sink()), int(r.points.size()));
        std::vector<int> faders;
        for (const preset_faders& call : rec.faders)
            faders = {call.chroma, call.luminance, call.protect_skin_tones, call.skin_tone_hue};
        EXPECT_EQ(faders, r.chroma_luminance_protect_hue);
        ASSERT_EQ(f.cone.points.size(), r.points.size());
        for (std::size_t i = 0; i < r.points.size(); ++i) {
            const kv::hcl_lut_cone_item& p = *f.cone.points[i];
            EXPECT_EQ(p.color_original.r, r.points[i].original_r) << i;
            EXPECT_EQ(p.color_modified.b, r.points[i].modified_b) << i;
            EXPECT_EQ(p.falloff, r.points[i].falloff) << i;
            EXPECT_EQ(p.radius, r.points[i].radius) << i;
        }
    }
}

}  // namespace
