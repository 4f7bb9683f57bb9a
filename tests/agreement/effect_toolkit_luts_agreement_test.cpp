// The plug-in's LUT (fill from the points, lookup, skin-tone and global
// stages) against the desktop program's for the same look. The two are built
// on different lattices and in different number formats, so they are
// compared within stated margins; where the two programs are meant to
// differ, the difference is asserted instead. Each comparison prints the
// margin it measured.

#include "cone_fill.h"
#include "huvola.h"
#include "lut_export.h"
#include "lut_lookup.h"
#include "skin_tone_adjustments.h"
#include "skin_tone_tables.h"

#include "kv/cone_auto_radius.h"
#include "kv/cone_item.h"
#include "kv/lut.h"
#include "lut_composition.h"
#include "lut_files.h"
#include "test_support.h"

#include "kv_source/kv1_host.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using lut16 = kv::lut_rgba_17x17x17<unsigned short>;
using item = kv::hcl_lut_cone_item;

// Builds a path relative to the directory above HUVOLA_TEST_SOURCE_DIR, so names such as
// "app/data/hue_red.3dl" resolve from the source tree rather than the working directory.
std::string source_path(const std::string& relative) {
    return std::string(HUVOLA_TEST_SOURCE_DIR) + "/../" + relative;
}

// ---------------------------------------------------------------- points on both sides

struct point {
    // Channel values 0..255 in red, green, blue order; plugin_fill scales them to 0..65535 and
    // desktop_cone passes the source as it stands and multiplies the target by 257.
    int source[3];  // 8-bit r, g, b
    int target[3];
    int radius;    // the plug-in's Radius, 1..256
    int fall_off;  // the plug-in's Fall Off: 1 Smooth, 2 Steep, 3 Strong
    // When set, plugin_fill replaces the target with full red, no green and full blue, and
    // desktop_cone sets show_influence instead.
    bool mask = false;
};

// The plug-in's extent for a Radius value, on the 0..65535 scale.
double extent(int radius) {
    // Computed in float and squared, then widened: Radius 1 gives 2 squared = 4, Radius 73 gives
    // (72/255)*510 + 2 = 146 and 21316, Radius 80 gives 160 and 25600, Radius 256 gives 512 and
    // 262144.
    const float r = float(radius);
    const float big_r = ((r - 1.0f) / 255.0f) * 510.0f + 2.0f;
    return double(big_r * big_r);
}

// The desktop's fall-off kind for the plug-in's Fall Off value.
uint8_t desktop_falloff(int fall_off) {
    // 1 maps to linear and 2 to steep; every other value, not only 3, maps to strong.
    return fall_off == 1 ? item::falloff_linear : fall_off == 2 ? item::falloff_steep : item::falloff_strong;
}

// Built once on the first call and kept in a function-local static, so every plugin_fill shares
// the same tables.
const kv1::falloff_tables& plugin_tables() {
    static const auto tables = [] {
        auto t = std::make_unique<kv1::falloff_tables>();
        kv1::fill_falloff_tables(*t);
        return t;
    }();
    return *tables;
}

// Each point becomes a record on the 0..65535 float scale, where 200 becomes 200/255*65535 =
// 51400; slot 0 of both colours is set to 65535 and slots 1..3 hold red, green and blue.
kv1::lut17 plugin_fill(const std::vector<point>& points) {
    std::vector<kv1::cone_point_record> records;
    for (const point& p : points) {
        kv1::cone_point_record r{};
        r.source_argb[0] = r.target_argb[0] = 65535.0f;
        for (int c = 0; c < 3; ++c) {
            r.source_argb[c + 1] = (float(p.source[c]) / 255.0f) * 65535.0f;
            r.target_argb[c + 1] = (float(p.target[c]) / 255.0f) * 65535.0f;
        }
        // The mask overwrites whatever target was given, so a masked point's own target never
        // reaches the fill.
        if (p.mask) {
            r.target_argb[1] = 65535.0f;
            r.target_argb[2] = 0.0f;
            r.target_argb[3] = 65535.0f;
        }
        r.radius = float(p.radius);
        r.distance_scale = 1.0f;
        r.fall_off = p.fall_off;
        records.push_back(r);
    }
    kv1::lut17 lut;
    kv1::fill_lut_from_points(lut, records, plugin_tables());
    return lut;
}

// The same points in a desktop cone: radius E, the matching fall-off kind;
// a masked point shows its influence.
struct desktop_cone {
    // Built without an image or a parent; only its points and its LUT fill are used here.
    kv::huvola cone{QPixmap(), nullptr};
    explicit desktop_cone(const std::vector<point>& points) {
        for (const point& p : points) {
            auto q = std::make_shared<item>(&cone, p.source[0], p.source[1], p.source[2]);
            // The target goes in reversed order, blue, green, red, then 0, each 8-bit level times
            // 257 so that 255 becomes 65535 and 230 becomes 59110.
            q->color_modified = {static_cast<unsigned short>(p.target[2] * 257),
                                 static_cast<unsigned short>(p.target[1] * 257),
                                 static_cast<unsigned short>(p.target[0] * 257), 0};
            // The desktop radius is the plug-in's extent rounded to an integer, for example Radius
            // 73 gives 21316.
            q->radius = static_cast<int32_t>(std::lround(extent(p.radius)));
            q->falloff = desktop_falloff(p.fall_off);
            q->show_influence = p.mask;
            cone.add(q, true);
        }
    }
    // With final false the result still carries the influence marking of masked points; with true
    // it does not, as the MaskIsNotShowInfluence test asserts.
    lut16 fill(bool final = true) const {
        lut16 lut;
        cone.fill_lut(lut, final);
        return lut;
    }
};

// The plug-in's nodes hold 0..1 floats and are scaled to 0..65535 so both sides compare in the
// same units; 0 picks red, 1 green, any other value blue.
double plugin_channel(const kv1::lut17_node& n, int c) {
    return (c == 0 ? n.r : c == 1 ? n.g : n.b) * 65535.0;
}
// The desktop's nodes are already unsigned 0..65535 values, so they are only widened.
double desktop_channel(const lut16::node& n, int c) {
    return c == 0 ? n.r : c == 1 ? n.g : n.b;
}

// ---------------------------------------------------------------- the fill

TEST(EffectToolkitLutAgreement, FillWithinTheLatticeMargin) {
    struct case_t {
        const char* what;
        std::vector<point> points;
    } const cases[] = {
        {"Smooth 73", {{{200, 120, 90}, {230, 100, 60}, 73, 1}}},
        {"Steep 73", {{{200, 120, 90}, {230, 100, 60}, 73, 2}}},
        {"Strong 73", {{{200, 120, 90}, {230, 100, 60}, 73, 3}}},
        {"Smooth 20", {{{40, 200, 60}, {90, 180, 80}, 20, 1}}},
        {"Steep 150", {{{128, 128, 128}, {60, 200, 90}, 150, 2}}},
        {"Strong 256", {{{10, 250, 130}, {20, 240, 150}, 256, 3}}},
        {"Smooth 256 far", {{{255, 0, 255}, {0, 255, 0}, 256, 1}}},
        {"Radius 1 on a node", {{{0, 0, 255}, {255, 0, 0}, 1, 1}}},
        {"overlapping Smooth and Steep",
         {{{200, 120, 90}, {230, 100, 60}, 90, 1}, {{180, 140, 100}, {120, 160, 150}, 110, 2}}},
        {"six points",
         {{{255, 0, 0}, {200, 40, 40}, 60, 1},
          {{0, 255, 0}, {40, 200, 40}, 60, 2},
          {{0, 0, 255}, {40, 40, 200}, 60, 3},
          {{128, 128, 128}, {140, 120, 110}, 120, 1},
          {{224, 172, 140}, {235, 165, 130}, 40, 2},
          {{30, 30, 30}, {10, 10, 25}, 80, 1}}},
    };
    // worst_ratio is the largest difference as a share of its node's margin, worst_units the
    // largest in absolute units; compared counts channel values and left_out counts whole nodes
    // skipped.
    double worst_ratio = 0.0, worst_units = 0.0;
    int compared = 0, left_out = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kv1::lut17 plugin = plugin_fill(c.points);
        const lut16 desktop = desktop_cone(c.points).fill();
        for (int i = 0; i < 17; ++i)
            for (int j = 0; j < 17; ++j)
                for (int k = 0; k < 17; ++k) {
                    // Lattice step is 65535/16, so node 0 sits at 0, node 8 at 32767.5 and node 16
                    // exactly at 65535, on the same scale as source * 257.
                    const double node[3] = {i * 4095.9375, j * 4095.9375, k * 4095.9375};
                    // Every channel starts with 2 units of 65535, which each point then widens.
                    double allowed[3] = {2, 2, 2};
                    bool near_step = false;
                    for (const point& p : c.points) {
                        const double e = extent(p.radius);
                        // Squared distance from this node to the point's source, both in 16-bit
                        // units.
                        double d2 = 0;
                        for (int ch = 0; ch < 3; ++ch) {
                            const double dc = node[ch] - p.source[ch] * 257.0;
                            d2 += dc * dc;
                        }
                        // A Strong point only tests whether the node lies within 3 units of
                        // distance e/2; it adds nothing to the margin.
                        if (p.fall_off == 3) {
                            near_step = near_step || std::abs(std::sqrt(d2) - e / 2) <= 3.0;
                            continue;
                        }
                        // Smooth widens by 3 and any other non-Strong kind by 6 times the point's
                        // shift over its extent, whatever the node's distance. For Smooth 73, red
                        // 200 to 230: 3 * 30*257 / 21316 = 1.085, so red may differ by about
                        // 3.085.
                        const double slope = p.fall_off == 1 ? 3.0 : 6.0;
                        for (int ch = 0; ch < 3; ++ch)
                            allowed[ch] += slope * std::abs((p.target[ch] - p.source[ch]) * 257.0) / e;
                    }
                    // A node near any Strong step is left out for all three channels and counted
                    // once.
                    if (near_step) {
                        ++left_out;
                        continue;
                    }
                    // Flat index with red outermost (289 = 17*17), which matches node[0] being
                    // compared against the red source above.
                    const int n = i * 289 + j * 17 + k;
                    for (int ch = 0; ch < 3; ++ch) {
                        const double diff =
                            std::abs(plugin_channel(plugin[size_t(n)], ch) - desktop_channel(desktop[size_t(n)], ch));
                        // ASSERT stops the test at the first node over its margin, so the printed
                        // worst values cover only nodes checked so far.
                        ASSERT_LE(diff, allowed[ch]) << "node " << i << " " << j << " " << k << " channel " << ch;
                        worst_ratio = std::max(worst_ratio, diff / allowed[ch]);
                        worst_units = std::max(worst_units, diff);
                        ++compared;
                    }
                }
    }
    std::printf(
        "fill: %d channel values, worst %.3f units of 65535, %.3f of the allowed margin; %d Strong nodes "
        "left out\n",
        compared, worst_units, worst_ratio, left_out);
}

// ---------------------------------------------------------------- the lookup

TEST(EffectToolkitLutAgreement, LookupWithinOneEightBitLevel) {
    const lut16 desktop = desktop_cone({{{200, 120, 90}, {230, 100, 60}, 90, 1},
                                        {{60, 90, 200}, {20, 140, 230}, 120, 2},
                                        {{128, 128, 128}, {150, 110, 120}, 200, 1}})
                              .fill();
    // The plug-in lattice is a copy of the desktop's nodes as 0..1 floats with 1.0 in the first
    // slot, so only the two interpolations differ, not the fills.
    kv1::lut17 plugin;
    for (size_t n = 0; n < lut16::node_count; ++n)
        plugin[n] = {1.0f, desktop[n].r / 65535.0f, desktop[n].g / 65535.0f, desktop[n].b / 65535.0f};
    double worst = 0.0;
    // Every third level, 0, 3 ... 255, gives 86 values per channel and 636056 lookups including
    // both ends.
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3) {
                const kv1::lut17_node p = kv1::lookup_lut17(plugin, r / 255.0f, g / 255.0f, b / 255.0f);
                // The desktop looks up 16-bit inputs, so 8-bit v becomes 257*v; 255 becomes 65535.
                const lut16::node d = desktop.lookup_16bit(257 * r, 257 * g, 257 * b);
                // Both results are turned into 8-bit levels: the plug-in's by 255, the desktop's
                // by 257.
                const double diffs[3] = {std::abs(p.r * 255.0 - d.r / 257.0), std::abs(p.g * 255.0 - d.g / 257.0),
                                         std::abs(p.b * 255.0 - d.b / 257.0)};
                for (double diff : diffs) {
                    ASSERT_LE(diff, 1.0) << r << " " << g << " " << b;
                    worst = std::max(worst, diff);
                }
            }
    std::printf("lookup: worst %.4f 8-bit levels\n", worst);
}

// ---------------------------------------------------------------- the skin-tone and global stages

struct hue_files {
    // Loaded from the two .3dl files that the DesktopStoreOfTheHueFiles test checks against the
    // plug-in's built-in tables.
    lut16 red, yellow;
    hue_files() {
        load_lut_17_from_3dl(red, QString::fromStdString(source_path("app/data/hue_red.3dl")));
        load_lut_17_from_3dl(yellow, QString::fromStdString(source_path("app/data/hue_yellow.3dl")));
    }
};
const hue_files& hue() {
    // Loaded once on first use and shared by every desktop_look.
    static const hue_files h;
    return h;
}

// The controls in the plug-in's units.
struct controls {
    // protect, boost and hue are divided by 100 by plugin_look and passed unchanged to the
    // desktop.
    float protect = 0, boost = 0, hue = 0, chroma = 0, luminance = 0, contrast = 0;
    bool chroma_x8 = false, luminance_x8 = false, contrast_x8 = false;
};

// The plug-in's global stage also runs when chroma, luminance and contrast
// are all 0, the desktop's does not; unless all_zero_stage is set, the
// comparisons leave it out then (the difference is asserted on its own).
kv1::lut17 plugin_look(const std::vector<point>& points, const controls& c, bool all_zero_stage = false) {
    // Order is fill, then skin-tone stage, then global stage; the skin-tone stage always runs,
    // even with all of its controls at 0.
    kv1::lut17 lut = plugin_fill(points);
    kv1::apply_skin_tone_adjustments(lut, kv1::skintone_lut_sonnenbrand_data, kv1::skintone_lut_gelbsucht_data,
                                     c.protect / 100, c.boost / 100, c.hue / 100);
    // Any one nonzero control runs the whole global stage with all three values and their x8
    // flags.
    if (all_zero_stage || c.chroma != 0 || c.luminance != 0 || c.contrast != 0)
        kv1::apply_global_adjustments(lut, c.contrast, c.contrast_x8, c.chroma, c.chroma_x8, c.luminance,
                                      c.luminance_x8);
    return lut;
}

// The desktop's controls are given as they stand (chroma in its own units:
// ten times the plug-in's; luminance 125 times; contrast ten times).
lut16 desktop_look(const std::vector<point>& points, const lut_controls& c) {
    desktop_cone cone(points);
    // Starts from identity and composes the cone and stages onto it; compose_lut runs under
    // capture_stdout, so what it prints does not land between the test's own printf lines.
    lut16 lut = lut16::identity();
    test_support::capture_stdout([&] { compose_lut(lut, cone.cone, c, hue().red, hue().yellow, true); });
    return lut;
}

lut_controls desktop_units(const controls& c) {
    lut_controls d;
    d.protect_skin_tones = c.protect;
    d.boost_skin_tones = c.boost;
    d.skin_tone_hue = c.hue;
    // For example chroma 50 becomes 500, luminance 40 becomes 5000, contrast 100 becomes 1000.
    d.chroma = 10 * c.chroma;
    d.luminance = 125 * c.luminance;
    d.contrast = 10 * c.contrast;
    d.chroma_x8 = c.chroma_x8;
    d.luminance_x8 = c.luminance_x8;
    d.contrast_x8 = c.contrast_x8;
    return d;
}

// Largest difference over all nodes and channels, in 8-bit levels.
double largest_difference(const kv1::lut17& plugin, const lut16& desktop) {
    double worst = 0.0;
    for (size_t n = 0; n < lut16::node_count; ++n)
        for (int ch = 0; ch < 3; ++ch)
            worst = std::max(worst, std::abs(plugin_channel(plugin[n], ch) - desktop_channel(desktop[n], ch)) / 257.0);
    return worst;
}

// A wide point on a skin tone, so that protection has a shift to take out.
const std::vector<point> skin_point = {{{224, 172, 140}, {240, 150, 110}, 160, 1}};

TEST(EffectToolkitLutAgreement, StagesWithinOneEightBitLevel) {
    struct case_t {
        const char* what;
        controls c;
        bool with_point;
    };
    // Starts from all-zero controls and applies one lambda; the cases use the comma operator to
    // set several fields in one statement.
    const auto with = [](auto change) {
        controls c;
        change(c);
        return c;
    };
    const case_t cases[] = {
        {"chroma 50", with([](controls& c) { c.chroma = 50; }), false},
        {"chroma -50", with([](controls& c) { c.chroma = -50; }), false},
        {"chroma -100", with([](controls& c) { c.chroma = -100; }), false},
        {"chroma 30 x8", with([](controls& c) { c.chroma = 30, c.chroma_x8 = true; }), false},
        {"chroma -30 x8", with([](controls& c) { c.chroma = -30, c.chroma_x8 = true; }), false},
        {"luminance 40", with([](controls& c) { c.luminance = 40; }), false},
        {"luminance -60", with([](controls& c) { c.luminance = -60; }), false},
        {"luminance 30 x8", with([](controls& c) { c.luminance = 30, c.luminance_x8 = true; }), false},
        {"chroma and luminance on a look", with([](controls& c) { c.chroma = 20, c.luminance = -25; }), true},
        {"protect 30", with([](controls& c) { c.protect = 30; }), true},
        {"protect 50", with([](controls& c) { c.protect = 50; }), true},
        {"protect 100", with([](controls& c) { c.protect = 100; }), true},
        {"hue -100", with([](controls& c) { c.hue = -100; }), false},
        {"hue -40", with([](controls& c) { c.hue = -40; }), true},
        {"hue 60", with([](controls& c) { c.hue = 60; }), false},
        {"hue 100", with([](controls& c) { c.hue = 100; }), true},
        {"boost 50", with([](controls& c) { c.boost = 50; }), false},
        {"boost 100", with([](controls& c) { c.boost = 100; }), true},
        {"protect, hue, chroma and luminance",
         with([](controls& c) { c.protect = 40, c.hue = -30, c.chroma = 15, c.luminance = 10; }), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a point the fill is left unshifted, so only the stages act on both sides.
        const std::vector<point> points = c.with_point ? skin_point : std::vector<point>{};
        const double worst = largest_difference(plugin_look(points, c.c), desktop_look(points, desktop_units(c.c)));
        // EXPECT, not ASSERT, so every case runs and prints its margin even after one fails.
        EXPECT_LE(worst, 1.0);
        std::printf("stages, %s: worst %.3f 8-bit levels\n", c.what, worst);
    }
}

// ---------------------------------------------------------------- meant to differ

TEST(EffectToolkitLutDifferences, ContrastUsesAnotherScale) {
    // The plug-in scales contrast by 31.875 per unit where the desktop uses
    // 31: the desktop's setting scaled by 31.875 / 31 comes nearer to the
    // plug-in than the same setting. What remains is the plug-in's HCL round
    // trip (256/255) magnified by the contrast factor of about 1.28.
    controls c;
    c.contrast = 100;
    const kv1::lut17 plugin = plugin_look({}, c);
    lut_controls scaled = desktop_units(c);
    // 1000 * 31.875 / 31 is about 1028.23, the desktop setting that matches the plug-in's 100.
    scaled.contrast = 1000.0f * 31.875f / 31.0f;
    const double near = largest_difference(plugin, desktop_look({}, scaled));
    const double apart = largest_difference(plugin, desktop_look({}, desktop_units(c)));
    EXPECT_LE(near, 1.3);
    EXPECT_GT(apart, 1.5);
    std::printf("contrast 100: plug-in vs desktop 1000: %.3f 8-bit levels apart; vs desktop %.1f: %.3f\n", apart,
                double(scaled.contrast), near);
}

TEST(EffectToolkitLutDifferences, NegativeBoostIsStrongerInThePlugin) {
    // The desktop takes 0.4 of a negative boost: its -100 is the plug-in's -40.
    controls c;
    c.boost = -100;
    const kv1::lut17 plugin = plugin_look(skin_point, c);
    const lut16 desktop = desktop_look(skin_point, desktop_units(c));
    const double apart = largest_difference(plugin, desktop);
    EXPECT_GT(apart, 2.0);
    controls gentler = c;
    gentler.boost = -40;
    // The plug-in at -40 is compared against the desktop still at -100.
    EXPECT_LE(largest_difference(plugin_look(skin_point, gentler), desktop), 1.0);
    std::printf("boost -100: %.3f 8-bit levels apart\n", apart);
}

TEST(EffectToolkitLutDifferences, SmallSettingsCountOnlyOnTheDesktop) {
    // 0.05 is 0.0005 of full scale: above the desktop's threshold of 0.0001,
    // below the plug-in's 0.001.
    controls off, small;
    small.protect = 0.05f;
    // The plug-in with 0.05 lands exactly as far from the desktop as the plug-in with nothing, so
    // it ignores the setting.
    EXPECT_EQ(largest_difference(plugin_look(skin_point, small), desktop_look(skin_point, desktop_units(off))),
              largest_difference(plugin_look(skin_point, off), desktop_look(skin_point, desktop_units(off))));
    const kv1::lut17 p_small = plugin_look(skin_point, small), p_off = plugin_look(skin_point, off);
    // Bytewise equal LUTs, a stronger check than the margin comparison above.
    EXPECT_EQ(0, std::memcmp(p_small.data(), p_off.data(), sizeof(kv1::lut17)));
    EXPECT_NE(desktop_look(skin_point, desktop_units(small)), desktop_look(skin_point, desktop_units(off)));
}

TEST(EffectToolkitLutDifferences, AllZeroGlobalStageRunsOnlyInThePlugin) {
    // The last argument forces the global stage even though all controls are 0.
    const kv1::lut17 plugin = plugin_look({}, controls{}, true);
    const lut16 desktop = desktop_look({}, desktop_units(controls{}));
    // With everything at 0 the desktop leaves its identity untouched.
    EXPECT_EQ(desktop, lut16::identity());
    // 0.5 leaves the plug-in as 128/255, the scale of its HCL round trip.
    EXPECT_FLOAT_EQ(plugin[size_t(kv1::lut17_index(8, 8, 8))].r, 128.0f / 255.0f);
    // Node 1 is 1/16 = 15.9375/255 in the identity; the plug-in gives 16/255, again 256/255 of it.
    EXPECT_FLOAT_EQ(plugin[size_t(kv1::lut17_index(1, 1, 1))].g, 16.0f / 255.0f);
}

TEST(EffectToolkitLutDifferences, MaskIsNotShowInfluence) {
    // The plug-in's Mask moves toward magenta by the weight and stays in the
    // rendered LUT; the desktop's influence marking adds the full weight to
    // the channels and exists only until the final LUT is built.
    point p{{100, 150, 100}, {100, 150, 100}, 100, 1};
    p.mask = true;
    const kv1::lut17 plugin = plugin_fill({p});
    const desktop_cone desktop({p});
    const lut16 marked = desktop.fill(false);
    const lut16 final = desktop.fill(true);
    EXPECT_EQ(final, lut16::identity());
    bool plugin_moved = false;
    double apart = 0.0;
    for (size_t n = 0; n < lut16::node_count; ++n) {
        // At least one node's red must exceed the desktop's unmarked result by more than 2 units.
        plugin_moved = plugin_moved || plugin_channel(plugin[n], 0) > desktop_channel(final[n], 0) + 2;
        for (int ch = 0; ch < 3; ++ch)
            apart = std::max(apart, std::abs(plugin_channel(plugin[n], ch) - desktop_channel(marked[n], ch)));
    }
    EXPECT_TRUE(plugin_moved);
    EXPECT_GT(apart, 1000.0);
    std::printf("mask vs influence marking: %.0f units apart\n", apart);
}

TEST(EffectToolkitLutDifferences, AutoRadiusMeasuresInOtherUnits) {
    // Two sources 100 levels apart in red: the plug-in's extent is 256 per
    // level, the desktop's radius 257 per level.
    auto component = kv1::make_effect_component();
    // The component needs a host before its parameters are set; colours are given with 1 in the
    // first slot and 0..1 channels.
    component->initialize(std::make_shared<kv1::chost_v1>(component));
    const auto set_color = [&](const std::string& name, float r, float g, float b) {
        std::static_pointer_cast<kv1::cparameter_color_v1>(component->get_parameter(name))
            ->set_value({1, r, g, b}, false);
    };
    // The two sources differ only in red, 150 against 50: 100 levels.
    set_color("Source Color 0", 150 / 255.0f, 60 / 255.0f, 60 / 255.0f);
    set_color("Source Color 1", 50 / 255.0f, 60 / 255.0f, 60 / 255.0f);
    set_color("Target Color 0", 160 / 255.0f, 60 / 255.0f, 60 / 255.0f);
    set_color("Target Color 1", 40 / 255.0f, 60 / 255.0f, 60 / 255.0f);
    std::static_pointer_cast<kv1::cparameter_boolean_v1>(component->get_parameter(std::string("Auto Radius 0")))
        ->set_value(true, false);
    // Only point 0 has Auto Radius on, so only Radius 0 is read back.
    std::static_pointer_cast<kv1::huvola>(component)->update_autoradius();
    const float radius =
        std::static_pointer_cast<kv1::cparameter_continuous_v1>(component->get_parameter(std::string("Radius 0")))
            ->get_value();
    component->terminate();
    // Radius 80 is converted to the plug-in's extent, 25600, so it can be set against the
    // desktop's radius in its own units.
    const double plugin_extent = extent(int(std::lround(radius)));

    kv::huvola cone{QPixmap(), nullptr};
    auto a = std::make_shared<item>(&cone, 150, 60, 60);
    auto b = std::make_shared<item>(&cone, 50, 60, 60);
    a->auto_radius = true;
    cone.add(a, true);
    cone.add(b, true);
    // Only a has auto_radius set, so only its radius is computed; 257 per level over 100 levels
    // gives 25700.
    kv::refresh_auto_radii(cone.points);

    EXPECT_NEAR(radius, 80.0f, 0.01f);  // 0.5 * sqrt(256 * 100)
    EXPECT_NEAR(plugin_extent, 25600.0, 1.0);
    EXPECT_EQ(a->radius, 25700);
    std::printf("auto radius: plug-in extent %.1f, desktop radius %d\n", plugin_extent, a->radius);
}

TEST(EffectToolkitLutDifferences, FallOffNumbering) {
    // The same kinds under other numbers: the plug-in's Fall Off 1, 2, 3
    // (Smooth, Steep, Strong) are the desktop's 0, 2, 1.
    EXPECT_EQ(item::falloff_linear, 0);
    EXPECT_EQ(item::falloff_strong, 1);
    EXPECT_EQ(item::falloff_steep, 2);
    const point steep{{200, 120, 90}, {230, 100, 60}, 73, 2};
    const kv1::lut17 plugin = plugin_fill({steep});
    desktop_cone same_number({steep});
    // desktop_cone first sets the mapped kind; these lines overwrite it with the raw numbers
    // before filling.
    same_number.cone.points[0]->falloff = 2;
    desktop_cone strong_number({steep});
    strong_number.cone.points[0]->falloff = 1;
    EXPECT_LE(largest_difference(plugin, same_number.fill()), 1.0);
    EXPECT_GT(largest_difference(plugin, strong_number.fill()), 1.0);
}

// ---------------------------------------------------------------- files

TEST(EffectToolkitLutFiles, DesktopStoreOfTheHueFiles) {
    struct {
        const lut16& store;
        const kv1::lut17& table;
    } const pairs[] = {{hue().red, kv1::skintone_lut_sonnenbrand_data},
                       {hue().yellow, kv1::skintone_lut_gelbsucht_data}};
    for (const auto& p : pairs)
        for (size_t n = 0; n < lut16::node_count; ++n) {
            // Rounds half up: 0.5 becomes 32767.5 + 0.5 = 32768.
            const auto store = [](float v) { return int(std::trunc(v * 65535.0f + 0.5f)); };
            ASSERT_EQ(p.store[n].r, store(p.table[n].r)) << n;
            ASSERT_EQ(p.store[n].g, store(p.table[n].g)) << n;
            ASSERT_EQ(p.store[n].b, store(p.table[n].b)) << n;
            // Alpha is compared too, not only the colour channels.
            ASSERT_EQ(p.store[n].a, store(p.table[n].a)) << n;
        }
}

// Filled by capture_warning and cleared just before the read that is under test.
std::vector<std::string> captured_warnings;
void capture_warning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Keeps warnings, critical and fatal messages, and drops debug and info.
    if (type != QtDebugMsg && type != QtInfoMsg) captured_warnings.push_back(text.toStdString());
}

TEST(EffectToolkitLutFiles, DesktopReadsTheExportedThreeDl) {
    // A look from the effect, exported as .3dl by the plug-in and read by
    // the desktop: no warning, and every node within the file's precision.
    auto component = kv1::make_effect_component();
    component->initialize(std::make_shared<kv1::chost_v1>(component));
    std::static_pointer_cast<kv1::cparameter_color_v1>(component->get_parameter(std::string("Target Color 0")))
        ->set_value({1, 0.3f, 0.7f, 0.4f}, false);
    std::static_pointer_cast<kv1::cparameter_continuous_v1>(component->get_parameter(std::string("Global Chroma")))
        ->set_value(25.0f, false);
    // The LUT is fetched only after this before-render event has been sent.
    component->notify(kv1::event{kv1::event_before_render, kv1::invalid_uid, {}, {}});
    kv1::lut_argb_variable lut;
    ASSERT_TRUE(std::static_pointer_cast<kv1::huvola>(component)->get_lut(&lut));
    component->terminate();

    // The temporary directory and the exported file go away when dir leaves scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("look.3dl").toStdString();
    ASSERT_TRUE(kv1::write_lut_3dl(lut, path));
    captured_warnings.clear();
    // No ASSERT stands between installing and restoring the handler, so the previous one is always
    // put back.
    const QtMessageHandler old = qInstallMessageHandler(capture_warning);
    lut16 store;
    load_lut_17_from_3dl(store, QString::fromStdString(path));
    qInstallMessageHandler(old);
    // googletest streams the message only when the check fails, so front() is reached only when
    // the vector is not empty.
    EXPECT_TRUE(captured_warnings.empty()) << captured_warnings.front();
    double worst = 0.0;
    for (size_t n = 0; n < lut16::node_count; ++n) {
        const double want[3] = {lut.nodes[n].red, lut.nodes[n].green, lut.nodes[n].blue};
        const double got[3] = {store[n].r / 65535.0, store[n].g / 65535.0, store[n].b / 65535.0};
        for (int ch = 0; ch < 3; ++ch) {
            // The margin is two 10-bit steps; worst is reported in those steps.
            ASSERT_NEAR(got[ch], want[ch], 2.0 / 1023) << n;
            worst = std::max(worst, std::abs(got[ch] - want[ch]) * 1023);
        }
    }
    std::printf("exported .3dl read by the desktop: worst %.3f of a 10-bit step\n", worst);
}

}  // namespace
