#include "lut_composition.h"
#include "lut_files.h"

#include "kv/hcl.h"
#include "kv/cone_item.h"
#include "kv/lut_masks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <cmath>
#include <memory>
#include <string>

namespace {

using node = lut16::node;

node make_node(int b, int g, int r, int a) {
    return {static_cast<unsigned short>(b), static_cast<unsigned short>(g), static_cast<unsigned short>(r),
            static_cast<unsigned short>(a)};
}

lut16 filled(node n) {
    lut16 lut;
    for (std::size_t i = 0; i < lut16::node_count; ++i) lut[i] = n;
    return lut;
}

kv::lut_mask<17> uniform_mask(float v) {
    kv::lut_mask<17> m;
    m.fill(v);
    return m;
}

// The node of the chroma-changed colour: the colour's own hue and luminance
// with the given chroma, alpha 65535.
node with_chroma(node colour, int chroma) {
    int h = 0, c = 0, l = 0;
    kv::rgb_to_hcl(colour.r, colour.g, colour.b, h, c, l);
    int r = 0, g = 0, b = 0;
    kv::hcl_to_rgb_16<int>(h, chroma, l, r, g, b);
    return make_node(b, g, r, 65535);
}

// A reddish colour (red 20000 + d over grey 20000) whose HCL chroma is
// exactly `chroma`.
node colour_of_chroma(int chroma) {
    for (int d = 0; d < 40000; ++d) {
        int h = 0, c = 0, l = 0;
        kv::rgb_to_hcl(static_cast<unsigned short>(20000 + d), static_cast<unsigned short>(20000),
                       static_cast<unsigned short>(20000), h, c, l);
        if (c == chroma) return make_node(20000, 20000, 20000 + d, 65535);
        if (c > chroma) break;
    }
    ADD_FAILURE() << "no colour of chroma " << chroma;
    return {};
}

TEST(LutAddChroma, RampsFromChroma1000ToFullStrengthAt7000) {
    // amount 10 at weight 1: f = 10000.
    struct ramp_case {
        int chroma, expected;
    };
    const ramp_case cases[] = {
        {0, 0},         // grey stays
        {1000, 1000},   // up to 1000 nothing
        {1002, 1005},   // 10000 * 2 / 6000 = 3.3
        {4000, 9000},   // half of f
        {7000, 17000},  // (7000 - 1000) / 6000 = 1
        {7002, 17002},  // beyond 7000 all of it
    };
    for (const ramp_case& c : cases) {
        const node colour = colour_of_chroma(c.chroma);
        lut16 lut = filled(colour);
        lut_add_chroma(lut, 10, uniform_mask(0.0f), kv::mask_inverted);
        EXPECT_EQ(lut[1234], with_chroma(colour, c.expected)) << "chroma " << c.chroma;
    }
}

TEST(LutAddChroma, MaskModesAndLimits) {
    const node colour = colour_of_chroma(7002);
    struct mode_case {
        float mask;
        int mode;
        int amount;
        int expected;
    };
    const mode_case cases[] = {
        {0.25f, 0, 8, 7002 + 2000},  // mode 0: w = mask
        {0.25f, 1, 8, 7002 + 6000},  // mode 1: w = 1 - mask
        {0.25f, 2, 8, 7002 + 2000},  // any other mode acts as 0
        {0.0f, 1, -16, 0},           // held at 0
        {0.0f, 1, 40, 47002},        // 7002 + 40000
    };
    for (const mode_case& c : cases) {
        lut16 lut = filled(colour);
        lut_add_chroma(lut, c.amount, uniform_mask(c.mask), static_cast<kv::mask_mode>(c.mode));
        EXPECT_EQ(lut[77], with_chroma(colour, c.expected)) << c.mask << " mode " << c.mode << " amount " << c.amount;
    }
    // Every node leaves with alpha 65535, whatever it had.
    lut16 lut = filled(make_node(100, 200, 300, 7));
    lut_add_chroma(lut, 0, uniform_mask(1.0f), kv::mask_direct);
    EXPECT_EQ(lut[0].a, 65535);
}

TEST(AddLut, AddsTheScaledChangeAndClamps) {
    const lut16 id = lut16::identity();
    lut16 b = id;
    const std::size_t n = lut16::index(8, 4, 2);  // lattice (32768, 16384, 8192)
    b[n] = make_node(8192 + 1001, 16384 - 3000, 32768 + 30000, 0);
    b[4912] = make_node(65535, 0, 65535, 0);

    lut16 a = filled(make_node(1000, 1000, 60000, 5));
    add_lut(a, b, 0.5f);
    // 1000 + 500.5, 1000 - 1500 held at 0, 60000 + 15000 held at 65535.
    EXPECT_EQ(a[n], make_node(1500, 0, 65535, 65535));
    EXPECT_EQ(a[0], make_node(1000, 1000, 60000, 65535));  // no change, alpha 65535
    EXPECT_EQ(a[4912], make_node(1000, 0, 60000, 65535));

    // Truncated, not rounded: 100 + 0.7 * 3 = 102.1 and 100 - 2.1 = 97.9.
    lut16 d = filled(make_node(100, 100, 100, 0));
    lut16 e = id;
    e[1] = make_node(4096 + 3, 0 + 3, 0, 0);
    e[2] = make_node(8192 - 3, 0, 0, 0);
    add_lut(d, e, 0.7f);
    EXPECT_EQ(d[1], make_node(102, 102, 100, 65535));
    EXPECT_EQ(d[2], make_node(97, 100, 100, 65535));

    // Product and sum in single precision: 400 x 0.01f rounds to 4 and the
    // sum lands on 1004; in double it stays just below and truncates to 1003.
    lut16 f = filled(make_node(1000, 1000, 1000, 0));
    lut16 g = id;
    g[0] = make_node(400, 50, 0, 0);
    add_lut(f, g, 0.01f);
    EXPECT_EQ(f[0], make_node(1004, 1000, 1000, 65535));
    lut16 h = filled(make_node(1000, 1000, 1000, 0));
    add_lut(h, g, 0.02f);
    EXPECT_EQ(h[0], make_node(1008, 1001, 1000, 65535));
}

TEST(BlendLutMasked, Modes) {
    lut16 a = filled(make_node(1000, 2000, 3000, 65535));
    const lut16 b = filled(make_node(5000, 6000, 7000, 100));
    const lut16 before = a;

    lut16 x = a;
    blend_lut_masked(uniform_mask(0.5f), x, b, static_cast<kv::mask_mode>(2));
    EXPECT_EQ(x, before);

    x = a;
    blend_lut_masked(uniform_mask(1.0f), x, b, kv::mask_inverted);
    EXPECT_EQ(x, before);

    x = a;
    blend_lut_masked(uniform_mask(1.0f), x, b, kv::mask_direct);
    EXPECT_EQ(x, b);

    x = a;
    blend_lut_masked(uniform_mask(0.25f), x, b, kv::mask_direct);
    EXPECT_EQ(x[9], make_node(2000, 3000, 4000, 49176));  // alpha 65535 * 0.75 + 100 * 0.25 = 49176.25
}

TEST(BlendLutMasked, TransparentNodesTakeTheOtherColour) {
    lut16 a = filled(make_node(1000, 2000, 3000, 0));
    const lut16 b = filled(make_node(5000, 6000, 7000, 1001));
    blend_lut_masked(uniform_mask(0.5f), a, b, kv::mask_direct);
    EXPECT_EQ(a[100], make_node(5000, 6000, 7000, 500));
}

TEST(BlendLutMasked, MixesDoubleAndSinglePrecisionAsStated) {
    // Mode 1 with mask k / 255: w = 1 - k / 255. a * (1 - w) is formed in
    // double, b * w in single precision; each case lands just below a whole
    // number, where any other choice of precision gives the next one.
    struct precision_case {
        int k, a, b, expected;
        const char* other;
    };
    const precision_case cases[] = {
        {1, 372, 5982, 5959, "all in single precision: 5960"},
        {11, 27694, 4999, 5977, "a * (1 - w) in single precision: 5978"},
        {1, 53, 9998, 9958, "b * w in double: 9959"},
    };
    for (const precision_case& c : cases) {
        lut16 a = filled(make_node(c.a, c.a, c.a, c.a));
        const lut16 b = filled(make_node(c.b, c.b, c.b, c.b));
        blend_lut_masked(uniform_mask(static_cast<float>(c.k) / 255.0f), a, b, kv::mask_inverted);
        EXPECT_EQ(a[4000], make_node(c.expected, c.expected, c.expected, c.expected)) << c.other;
    }
}

class ComposeLut : public ::testing::Test {
protected:
    kv::huvola cone{QPixmap(), nullptr};
    lut16 hue_red, hue_yellow;

    void SetUp() override {
        // Hue LUTs of our own: every node moved by a different fixed amount.
        hue_red = lut16::identity();
        hue_yellow = lut16::identity();
        for (std::size_t n = 0; n < lut16::node_count; ++n) {
            node& r = hue_red[n];
            r.g = static_cast<unsigned short>(std::min(65535, r.g + 3001));
            r.b = static_cast<unsigned short>(std::max(0, r.b - 1001));
            node& y = hue_yellow[n];
            y.g = static_cast<unsigned short>(std::max(0, y.g - 2001));
        }
    }

    // A look that moves every node: one wide point.
    void add_wide_point() {
        auto p = std::make_shared<kv::hcl_lut_cone_item>(&cone, 128, 128, 128);
        p->color_modified = {20000, 40000, 50000, 0};
        p->radius = 120000;
        cone.add(p, true);
    }

    lut16 compose(const lut_controls& controls, bool final = false) {
        lut16 lut = filled(make_node(1, 2, 3, 4));  // neither zero nor the identity
        test_support::capture_stdout([&] { compose_lut(lut, cone, controls, hue_red, hue_yellow, final); });
        return lut;
    }

    lut16 fill(bool final = false) {
        lut16 lut;
        cone.fill_lut(lut, final);
        return lut;
    }
};

TEST_F(ComposeLut, AllControlsAtZeroGiveTheLutOfThePoints) {
    add_wide_point();
    EXPECT_EQ(compose({}), fill());
    lut_controls c;
    c.chroma_x8 = c.luminance_x8 = c.contrast_x8 = true;  // the boxes alone change nothing
    EXPECT_EQ(compose(c), fill());
}

TEST_F(ComposeLut, FinalIsHandedToThePointFill) {
    auto p = std::make_shared<kv::hcl_lut_cone_item>(&cone, 255, 0, 0);
    p->color_modified = {0, 65535, 0, 0};
    p->show_influence = true;
    cone.add(p, true);
    EXPECT_EQ(compose({}, false), fill(false));
    EXPECT_EQ(compose({}, true), fill(true));
    EXPECT_NE(fill(false), fill(true));
}

TEST_F(ComposeLut, ReportsItsTime) {
    lut16 lut;
    const std::string out =
        test_support::capture_stdout([&] { compose_lut(lut, cone, {}, hue_red, hue_yellow, false); });
    EXPECT_NE(out.find("calc_lut"), std::string::npos) << out;
}

TEST_F(ComposeLut, ProtectionBlendsTheConeChangeAwayOnSkinTones) {
    add_wide_point();
    const lut16 points = fill();
    const lut16 id = lut16::identity();
    const auto& plain = kv::lut_masks::select_skintones;
    const auto& extreme = kv::lut_masks::select_skintones_extreme;
    // The mask M at protect p; blend(M, points + nothing, identity, mode 1).
    struct protect_case {
        float p;
        kv::lut_mask<17> mask;
    };
    kv::lut_mask<17> quarter;
    for (std::size_t n = 0; n < quarter.size(); ++n) quarter[n] = 1.0f * 0.5f + plain[n] * 0.5f;
    const protect_case cases[] = {{50.0f, plain}, {100.0f, extreme}, {25.0f, quarter}};
    for (const protect_case& c : cases) {
        lut_controls controls;
        controls.protect_skin_tones = c.p;
        lut16 expected = points;
        blend_lut_masked(c.mask, expected, id, kv::mask_inverted);
        EXPECT_EQ(compose(controls), expected) << "protect " << c.p;
    }
    // At 100 the skin-tone nodes (extreme mask 0) are back at the identity,
    // the nodes far from skin tones (mask 1) keep the points' change.
    lut_controls full;
    full.protect_skin_tones = 100.0f;
    const lut16 protected_lut = compose(full);
    EXPECT_EQ(protected_lut[4760], id[4760]);
    const std::size_t green = lut16::index(0, 16, 0);
    EXPECT_EQ(protected_lut[green], points[green]);
    EXPECT_NE(points[4760], id[4760]);
    // 0.01 / 100 is exactly the single-precision threshold (which lies below
    // the double 0.0001): protection is on, and moves the cone's change a
    // little toward the identity.
    lut_controls at_threshold;
    at_threshold.protect_skin_tones = 0.01f;
    const float t = 2.0f * (0.01f / 100.0f);
    kv::lut_mask<17> faint;
    for (std::size_t n = 0; n < faint.size(); ++n) faint[n] = 1.0f * (1.0f - t) + plain[n] * t;
    lut16 faintly_protected = points;
    blend_lut_masked(faint, faintly_protected, id, kv::mask_inverted);
    EXPECT_NE(faintly_protected, points);
    EXPECT_EQ(compose(at_threshold), faintly_protected);
    // Below the threshold nothing is protected.
    lut_controls tiny;
    tiny.protect_skin_tones = 0.005f;
    EXPECT_EQ(compose(tiny), points);
}

TEST_F(ComposeLut, BoostAmounts) {
    // The boost adds the chroma change of lut_add_chroma(identity, amount,
    // extreme mask, mode 1); decreases are weaker than increases.
    struct boost_case {
        float b;
        int amount;
    };
    const boost_case cases[] = {{-100.0f, -16}, {100.0f, 40}, {1.0f, 0}, {50.0f, 20}, {-50.0f, -8}};
    for (const boost_case& c : cases) {
        lut16 t = lut16::identity();
        lut_add_chroma(t, c.amount, kv::lut_masks::select_skintones_extreme, kv::mask_inverted);
        lut16 expected = lut16::identity();
        add_lut(expected, t, 1.0f);
        lut_controls controls;
        controls.boost_skin_tones = c.b;
        EXPECT_EQ(compose(controls), expected) << "boost " << c.b;
    }
    // Amount 0 still runs the HCL round trip, and the skin-tone LUT takes
    // up what it changes.
    lut_controls one;
    one.boost_skin_tones = 1.0f;
    EXPECT_NE(compose(one), compose({}));
}

TEST_F(ComposeLut, HueAddsPartOfTheHueLutOnSkinTones) {
    const lut16 id = lut16::identity();
    const std::size_t skin = 4760, green = lut16::index(0, 16, 0);  // extreme mask 0 and 1
    struct hue_case {
        float h;
        bool red;
        float share;
    };
    const hue_case cases[] = {{-50.0f, true, 0.5f}, {50.0f, false, 0.5f}, {-100.0f, true, 1.0f}};
    // Our own hue LUTs, then the built-in ones.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) load_hue_luts(hue_red, hue_yellow);
        for (const hue_case& c : cases) {
            lut_controls controls;
            controls.skin_tone_hue = c.h;
            const lut16 lut = compose(controls);
            const node& want = (c.red ? hue_red : hue_yellow)[skin];
            const node& base = id[skin];
            ASSERT_NE(want, base) << "the hue LUT moves the skin-tone node";
            const auto part = [&](int to, int from) {
                return static_cast<int>(static_cast<float>(to - from) * c.share + from);
            };
            EXPECT_EQ(lut[skin], make_node(part(want.b, base.b), part(want.g, base.g), part(want.r, base.r), 65535))
                << "hue " << c.h << " round " << round;
            EXPECT_EQ(lut[green], id[green]) << "hue " << c.h << " round " << round;
        }
    }
}

TEST_F(ComposeLut, GlobalChromaAndLuminance) {
    // No points: every node starts as its lattice colour.
    struct global_case {
        float chroma, luminance;
        bool chroma_x8, luminance_x8;
        int chroma_step, luminance_step;  // C and L
    };
    const global_case cases[] = {
        {100.0f, 0.0f, true, false, 800, 0},     // x8 adds 80 %
        {-100.0f, 0.0f, true, false, -100, 0},   // x8 does not strengthen decreases
        {0.0f, 1000.0f, false, true, 0, 8000},   // x8 adds 8000
        {0.0f, -999.9f, false, false, 0, -999},  // truncated toward zero
        {250.7f, 0.0f, false, false, 250, 0},
    };
    const lut16 id = lut16::identity();
    for (const global_case& c : cases) {
        lut_controls controls;
        controls.chroma = c.chroma;
        controls.luminance = c.luminance;
        controls.chroma_x8 = c.chroma_x8;
        controls.luminance_x8 = c.luminance_x8;
        const lut16 lut = compose(controls);
        for (std::size_t n : {std::size_t(0), lut16::index(16, 4, 9), lut16::index(3, 12, 7), std::size_t(4912)}) {
            int h = 0, ch = 0, lu = 0;
            kv::rgb_to_hcl(id[n].r, id[n].g, id[n].b, h, ch, lu);
            unsigned short r = 0, g = 0, b = 0;
            kv::hcl_to_rgb_16<unsigned short>(h, ch + ch * c.chroma_step / 1000, lu + c.luminance_step, r, g, b);
            EXPECT_EQ(lut[n], (node{b, g, r, 65535}))
                << "chroma " << c.chroma << " luminance " << c.luminance << " node " << n;
        }
    }
}

TEST_F(ComposeLut, ContrastFactor) {
    // A grey node 10000 above the middle (red, green, blue alike) moves by
    // the factor; greys survive the HCL round trip within one level.
    struct contrast_case {
        float k;
        bool x8;
        double factor;
    };
    const contrast_case cases[] = {
        {1000.0f, false, 1.27406}, {-1000.0f, false, 0.78453}, {500.0f, false, 1.12831}, {10.0f, true, 1.02004}};
    for (const contrast_case& c : cases) {
        lut_controls controls;
        controls.contrast = c.k;
        controls.contrast_x8 = c.x8;
        const lut16 lut = compose(controls);
        const std::size_t n = lut16::index(8, 8, 8);  // 32768 grey
        int h = 0, ch = 0, lu = 0;
        unsigned short v = 0, g = 0, b = 0;
        kv::rgb_to_hcl(static_cast<unsigned short>(32768), static_cast<unsigned short>(32768),
                       static_cast<unsigned short>(32768), h, ch, lu);
        kv::hcl_to_rgb_16<unsigned short>(h, ch, lu, v, g, b);
        EXPECT_NEAR(lut[n].r, (v - 32767) * c.factor + 32767, 1.0) << c.k;
        const std::size_t bright = lut16::index(12, 12, 12);  // 49152
        EXPECT_NEAR(lut[bright].g, (49152 - 32767) * c.factor + 32767, 2.0) << c.k;
        EXPECT_EQ(lut[bright].a, 65535);
    }
    // The factor in single precision, one unit off the double quotient
    // rounded to float; the moved grey shows it.
    struct exact_case {
        float k;
        std::size_t level;  // grey lattice node (level, level, level)
        int expected;
    };
    const exact_case exact_cases[] = {{-886.0f, 1, 9637}, {-353.0f, 5, 21484}};
    for (const exact_case& c : exact_cases) {
        lut_controls controls;
        controls.contrast = c.k;
        const node moved = compose(controls)[lut16::index(c.level, c.level, c.level)];
        EXPECT_EQ(moved, make_node(c.expected, c.expected, c.expected, 65535)) << c.k;
    }
    // Full contrast with x8: factor 129.5, everything away from the middle clips.
    lut_controls up;
    up.contrast = 1000.0f;
    up.contrast_x8 = true;
    const lut16 clipped = compose(up);
    EXPECT_EQ(clipped[0], make_node(0, 0, 0, 65535));
    EXPECT_EQ(clipped[4912], make_node(65535, 65535, 65535, 65535));
    // Least contrast with x8: factor 0, every channel 32767.
    lut_controls down;
    down.contrast = -1000.0f;
    down.contrast_x8 = true;
    EXPECT_EQ(compose(down), filled(make_node(32767, 32767, 32767, 65535)));
}

TEST_F(ComposeLut, SkinToneChangesJoinTheConeChangeBeforeTheGlobalControls) {
    add_wide_point();
    lut_controls controls;
    controls.boost_skin_tones = 60.0f;
    controls.skin_tone_hue = 30.0f;
    controls.protect_skin_tones = 70.0f;
    controls.luminance = 2000.0f;

    // Built step by step with the three LUT functions.
    const lut16 id = lut16::identity();
    lut16 skin = id;
    lut16 t = id;
    lut_add_chroma(t, 24, kv::lut_masks::select_skintones_extreme, kv::mask_inverted);
    add_lut(skin, t, 1.0f);
    t = id;
    blend_lut_masked(kv::lut_masks::select_skintones_extreme, t, hue_yellow, kv::mask_inverted);
    add_lut(skin, t, 0.3f);
    lut16 expected = fill();
    add_lut(expected, skin, 1.0f);
    kv::lut_mask<17> m;
    const float tt = (0.7f - 0.5f) * 2.0f;
    for (std::size_t n = 0; n < m.size(); ++n)
        m[n] = kv::lut_masks::select_skintones[n] * (1.0f - tt) + kv::lut_masks::select_skintones_extreme[n] * tt;
    blend_lut_masked(m, expected, skin, kv::mask_inverted);
    for (std::size_t n = 0; n < lut16::node_count; ++n) {
        node& x = expected[n];
        int h = 0, c = 0, l = 0;
        kv::rgb_to_hcl(x.r, x.g, x.b, h, c, l);
        kv::hcl_to_rgb_16<unsigned short>(h, c, l + 2000, x.r, x.g, x.b);
    }
    EXPECT_EQ(compose(controls), expected);
}

}  // namespace
