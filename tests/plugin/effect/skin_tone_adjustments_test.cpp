// The skin-tone and global stages over the effect's LUT, and the generated
// tables they read.

#include "color_conversions.h"
#include "skin_tone_adjustments.h"
#include "skin_tone_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using kv1::lut17_index;

// Returns a heap LUT set by fill_identity; the tests below read its node at index i as i/16, e.g.
// grey(8) as 0.5 and skin_node as (0.875, 0.625, 0.5).
std::unique_ptr<kv1::lut17> identity_lut() {
    auto lut = std::make_unique<kv1::lut17>();
    kv1::fill_identity(*lut);
    return lut;
}

// Runs the global stage once over a fresh identity LUT; each bool is the x8 switch of the value
// just before it.
std::unique_ptr<kv1::lut17> global(float contrast, bool cx8, float chroma, bool chx8, float lum, bool lx8) {
    auto lut = identity_lut();
    kv1::apply_global_adjustments(*lut, contrast, cx8, chroma, chx8, lum, lx8);
    return lut;
}

// Runs the skin-tone stage over a fresh identity LUT with both stored hue tables, taking protect,
// boost and hue in that order.
std::unique_ptr<kv1::lut17> skin(float protect, float boost, float hue) {
    auto lut = identity_lut();
    kv1::apply_skin_tone_adjustments(*lut, kv1::skintone_lut_sonnenbrand_data, kv1::skintone_lut_gelbsucht_data,
                                     protect, boost, hue);
    return lut;
}

// Index of the grey node whose three coordinates are all n, for n from 0 to 16.
int grey(int n) {
    return lut17_index(n, n, n);
}
// Both masks read 0 at this node (see TellingMaskValues), so the skin stage acts on it with full
// strength.
const int skin_node = lut17_index(14, 10, 8);  // (0.875, 0.625, 0.5)

// With every value 0, the stage still multiplies each level by 256/255: grey n must come out as
// n/16 * 256/255 = 16n/255, so grey(8) goes from 0.5 to 128/255. Grey(16) and pure red check that
// the top level stays at 1 and zeros stay at 0.
TEST(EffectGlobalStage, AllZeroStillScalesBy256Over255) {
    const auto lut = global(0, false, 0, false, 0, false);
    for (int n = 0; n < 16; ++n) {
        const kv1::lut17_node& v = (*lut)[grey(n)];
        // Computed in double and rounded once to float, so EXPECT_EQ can demand the exact value.
        const float want = static_cast<float>(16.0 * n / 255);
        EXPECT_EQ(v.r, want) << n;
        EXPECT_EQ(v.g, want) << n;
        EXPECT_EQ(v.b, want) << n;
        EXPECT_EQ(v.a, 1.0f);
    }
    EXPECT_EQ((*lut)[grey(8)].r, static_cast<float>(128.0 / 255));
    EXPECT_EQ((*lut)[grey(16)].r, 1.0f);
    const kv1::lut17_node red = (*lut)[lut17_index(16, 0, 0)];
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.g, 0.0f);
    EXPECT_EQ(red.b, 0.0f);
}

// One node per case, compared with EXPECT_EQ, so each result must match to the bit. Luminance 100
// lifts grey(8) from 128/255 to 160/255, and its x8 form reaches 1. Chroma -100 gives the same
// grey 176/255 with or without x8.
TEST(EffectGlobalStage, ValueTable) {
    struct {
        const char* what;
        float contrast;
        bool cx8;
        float chroma;
        bool chx8;
        float lum;
        bool lx8;
        int node;
        float r, g, b;
    } const cases[] = {
        {"luminance 100", 0, false, 0, false, 100, false, grey(8), 160 / 255.0f, 160 / 255.0f, 160 / 255.0f},
        {"luminance 100 x8", 0, false, 0, false, 100, true, grey(8), 1, 1, 1},
        {"luminance -100 x8", 0, false, 0, false, -100, true, grey(12), 0, 0, 0},
        {"contrast 100", 100, false, 0, false, 0, false, grey(12), 0.82449418f, 0.82449418f, 0.82449418f},
        {"contrast 100 x8", 100, true, 0, false, 0, false, grey(12), 1, 1, 1},
        {"contrast -100 x8", -100, true, 0, false, 0, false, skin_node, 0.5f, 0.5f, 0.5f},
        {"chroma -100", 0, false, -100, false, 0, false, skin_node, 176 / 255.0f, 176 / 255.0f, 176 / 255.0f},
        {"chroma -100 x8", 0, false, -100, true, 0, false, skin_node, 176 / 255.0f, 176 / 255.0f, 176 / 255.0f},
    };
    // SCOPED_TRACE adds the case name to every failure inside this iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lut = global(c.contrast, c.cx8, c.chroma, c.chx8, c.lum, c.lx8);
        const kv1::lut17_node& v = (*lut)[c.node];
        EXPECT_EQ(v.r, c.r);
        EXPECT_EQ(v.g, c.g);
        EXPECT_EQ(v.b, c.b);
    }
}

TEST(EffectGlobalStage, ChromaX8MultipliesByNineOnlyUpward) {
    // (0.625, 0.375, 0.25): chroma 37.5 at luminance 43.75, room up to 87.5.
    const int node = lut17_index(10, 6, 4);
    double h, c0, l0;
    // Chroma and luminance of the node before the stage, on the 0..255 scale the conversion takes.
    kv1::rgb_to_hcl_double(h, c0, l0, 0.625 * 255, 0.375 * 255, 0.25 * 255);
    const auto plain = global(0, false, 100, false, 0, false);
    const auto x8 = global(0, false, 100, true, 0, false);
    auto chroma_of = [](const kv1::lut17_node& v) {
        double h, c, l;
        kv1::rgb_to_hcl_double(h, c, l, v.r * 255.0, v.g * 255.0, v.b * 255.0);
        return c;
    };
    // +100: chroma doubled (37.5 -> 75, carried by 256/255); x8: nine times,
    // which the bi-cone cuts to 87.5.
    EXPECT_NEAR(chroma_of((*plain)[node]), 2 * c0 * 256 / 255, 0.5);
    // For l0 = 43.75 this gives 100 - 2 * 6.25 = 87.5, well under nine times 37.5, so the bound
    // decides the x8 result.
    const double limit = 100 - 2 * std::fabs(l0 - 50);
    EXPECT_NEAR(chroma_of((*x8)[node]), limit * 256 / 255, 0.5);
    // A grey keeps chroma 0 whatever the factor.
    EXPECT_EQ((*x8)[grey(8)].r, (*x8)[grey(8)].g);
}

// A zero protect, boost and hue must leave every node bit for bit as it was. The LUT is filled
// with a non-identity pattern, so refilling it with the identity would not pass.
TEST(EffectSkinToneStage, ZeroValuesLeaveTheLutAlone) {
    auto lut = std::make_unique<kv1::lut17>();
    // Alpha 1 and r, g, b taken from k modulo 7, 11 and 13, so neighbouring nodes differ.
    for (int k = 0; k < kv1::lut17_size; ++k) (*lut)[k] = {1, (k % 7) / 7.0f, (k % 11) / 11.0f, (k % 13) / 13.0f};
    const auto before = std::make_unique<kv1::lut17>(*lut);
    kv1::apply_skin_tone_adjustments(*lut, kv1::skintone_lut_sonnenbrand_data, kv1::skintone_lut_gelbsucht_data, 0, 0,
                                     0);
    for (int k = 0; k < kv1::lut17_size; ++k) {
        ASSERT_EQ((*lut)[k].r, (*before)[k].r) << k;
        ASSERT_EQ((*lut)[k].g, (*before)[k].g) << k;
        ASSERT_EQ((*lut)[k].b, (*before)[k].b) << k;
    }
}

// Any boost at or above the threshold runs the HCL round trip even when it adds no points, so grey
// 0.5 becomes 128/255. The threshold lies between 0.0009, which leaves 0.5, and 0.001, which does
// not.
TEST(EffectSkinToneStage, SmallBoostStillRunsTheRoundTrip) {
    // 0.1 and 2.4 give trunc(boost x 40) = 0 points, yet the HCL round trip
    // moves grey 0.5 to 128/255; 0 does not run the stage.
    for (float boost : {0.001f, 0.024f, -0.024f}) {
        const auto lut = skin(0, boost, 0);
        EXPECT_NEAR((*lut)[grey(8)].r, 128 / 255.0f, 1e-7) << boost;
        // EXPECT_NEAR alone would accept 0.5 only if the round trip were skipped by a larger
        // margin; this line makes sure the node actually moved.
        EXPECT_NE((*lut)[grey(8)].r, 0.5f) << boost;
    }
    EXPECT_EQ((*skin(0, 0, 0))[grey(8)].r, 0.5f);
    EXPECT_EQ((*skin(0, 0.0009f, 0))[grey(8)].r, 0.5f) << "below the threshold";
}

// Boost 1 adds 40 points of chroma where the mask is 0 and none where it is 1. Pure green has mask
// 1 (see TellingMaskValues).
TEST(EffectSkinToneStage, BoostRaisesSkinChromaOnly) {
    const auto lut = skin(0, 1, 0);
    auto chroma = [](const kv1::lut17_node& v) {
        double h, c, l;
        kv1::rgb_to_hcl_double(h, c, l, v.r * 255.0, v.g * 255.0, v.b * 255.0);
        return c;
    };
    // Skin node (mask 0): +40 points of chroma (37.5 -> 77.5, times 256/255).
    EXPECT_NEAR(chroma((*lut)[lut17_index(10, 6, 4)]), 77.5 * 256 / 255, 0.6);
    // Pure green (mask 1): only the round trip's scale.
    EXPECT_NEAR(chroma((*lut)[lut17_index(0, 16, 0)]), 100, 1e-6);
}

// Hue -1 replaces a skin node's green with the sonnenbrand table's value, and +1 with the
// gelbsucht table's value. At skin_node, -0.5 lands on (0.625 + 0.53125) / 2 = 0.578125. Pure
// green and pure blue have mask 1 and keep their green.
TEST(EffectSkinToneStage, HueMovesSkinFullyToTheStoredTables) {
    struct {
        int node;
        float sonnenbrand, gelbsucht;
    } const cases[] = {
        {lut17_index(14, 10, 8), 0.53125f, 0.78125f},
        {lut17_index(12, 8, 6), 0.4140625f, 0.640625f},
        {lut17_index(10, 6, 4), 0.30078125f, 0.5f},
    };
    const auto red = skin(0, 0, -1);
    const auto yellow = skin(0, 0, 1);
    for (const auto& c : cases) {
        // Exact equality, because with mask 0 the stored value replaces the node completely.
        EXPECT_EQ((*red)[c.node].g, c.sonnenbrand) << c.node;
        EXPECT_EQ((*yellow)[c.node].g, c.gelbsucht) << c.node;
        // Red is checked against the table as well, which holds the identity level in r (see
        // HueTablesChangeOnlyGreen).
        EXPECT_EQ((*red)[c.node].r, kv1::skintone_lut_sonnenbrand_data[c.node].r);
    }
    // Half the value goes half way.
    const auto half = skin(0, 0, -0.5f);
    EXPECT_NEAR((*half)[skin_node].g, (0.625f + 0.53125f) / 2, 1e-6);
    // Away from skin (mask 1) nothing moves.
    EXPECT_EQ((*red)[lut17_index(0, 16, 0)].g, 1.0f);
    EXPECT_EQ((*yellow)[lut17_index(0, 0, 16)].g, 0.0f);
}

// Starting from black, each node's r must end at identity r times (1 - M). Protect 0.5 uses the
// plain mask and 1.0 the extreme one, both at full weight. Protect 0.25 uses M = 0.5 + 0.5 * plain
// mask, so skin_node (mask 0) gets 0.875 * 0.5 = 0.4375. Pure green has M = 1 in every case and
// stays 0.
TEST(EffectSkinToneStage, ProtectUsesTheMasksExactly) {
    // The points pushed every node to black; protection pulls a node back to
    // S (here the identity) by 1 - mask.
    struct {
        float protect;
        const kv1::lut17_mask* mask;
        float mask_weight;  // share of the mask in M; the rest is 1
    } const cases[] = {{0.5f, &kv1::lut_masks::select_skintones, 1},
                       {1.0f, &kv1::lut_masks::select_skintones_extreme, 1},
                       {0.25f, &kv1::lut_masks::select_skintones, 0.5f}};
    const auto id = identity_lut();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protect);
        kv1::lut17 lut;
        lut.fill({1, 0, 0, 0});
        kv1::apply_skin_tone_adjustments(lut, kv1::skintone_lut_sonnenbrand_data, kv1::skintone_lut_gelbsucht_data,
                                         c.protect, 0, 0);
        for (int k = 0; k < kv1::lut17_size; ++k) {
            // Example: weight 0.5 and mask 0 give m = 0.5, while mask 1 gives m = 1.
            const float m = (1 - c.mask_weight) + c.mask_weight * (*c.mask)[k];
            // With full weight the expected value is one product, so exact equality holds; the
            // blended case allows rounding.
            if (c.mask_weight == 1) {
                ASSERT_EQ(lut[k].r, (*id)[k].r * (1 - (*c.mask)[k])) << k;
            } else {
                ASSERT_NEAR(lut[k].r, (*id)[k].r * (1 - m), 1e-6) << k;
            }
        }
        // A skin node is fully protected, a far one not at all.
        EXPECT_EQ(lut[skin_node].r, c.mask_weight == 1 ? 0.875f : 0.4375f);
        EXPECT_EQ(lut[lut17_index(0, 16, 0)].g, 0.0f);
    }
}

// Spot-checks both masks against byte values over 255: skin nodes 0, pure green and pure blue 255.
// Then it checks that every entry lies in [0, 1] and fixes how many entries are exactly 0 or 1 in
// each mask, so any change to the generated tables shows.
TEST(EffectSkinToneTables, TellingMaskValues) {
    struct {
        int r, g, b, plain, extreme;
    } const cases[] = {{14, 10, 8, 0, 0},    {12, 8, 6, 0, 0},     {10, 6, 4, 0, 0},
                       {16, 0, 0, 132, 138}, {0, 16, 0, 255, 255}, {0, 0, 16, 255, 255},
                       {8, 8, 8, 223, 200},  {0, 0, 0, 227, 240},  {16, 16, 16, 249, 251}};
    for (const auto& c : cases) {
        const int k = lut17_index(c.r, c.g, c.b);
        EXPECT_EQ(kv1::lut_masks::select_skintones[k], static_cast<float>(c.plain) / 255.0f) << k;
        EXPECT_EQ(kv1::lut_masks::select_skintones_extreme[k], static_cast<float>(c.extreme) / 255.0f) << k;
    }
    // Index 0 counts the plain mask and index 1 the extreme one, following the order of the inner
    // loop.
    int zeros[2] = {}, ones[2] = {};
    for (int k = 0; k < kv1::lut17_size; ++k) {
        int i = 0;
        for (const kv1::lut17_mask* m :
             {&kv1::lut_masks::select_skintones, &kv1::lut_masks::select_skintones_extreme}) {
            const float v = (*m)[k];
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            zeros[i] += v == 0;
            ones[i] += v == 1;
            ++i;
        }
    }
    EXPECT_EQ(zeros[0], 643);
    EXPECT_EQ(zeros[1], 643);
    EXPECT_EQ(ones[0], 2087);
    EXPECT_EQ(ones[1], 2038);
}

TEST(EffectSkinToneTables, HueTablesChangeOnlyGreen) {
    struct {
        int r, g, b;
        float sonnenbrand, gelbsucht;
    } const cases[] = {{14, 10, 8, 0.53125f, 0.78125f},
                       {12, 8, 6, 0.414063f, 0.640625f},
                       {10, 6, 4, 0.300781f, 0.5f},
                       {8, 8, 8, 0.421875f, 0.628906f},
                       {16, 16, 16, 0.925781f, 0.999023f}};
    for (const auto& c : cases) {
        const int k = lut17_index(c.r, c.g, c.b);
        EXPECT_NEAR(kv1::skintone_lut_sonnenbrand_data[k].g, c.sonnenbrand, 1e-6) << k;
        EXPECT_NEAR(kv1::skintone_lut_gelbsucht_data[k].g, c.gelbsucht, 1e-6) << k;
    }
    float most_lowered = 0, most_raised = 0;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                const int k = lut17_index(r, g, b);
                // In these tables the top level 16 is stored as 1023/1024, not 1, so the expected
                // identity uses that.
                const float level_r = r == 16 ? 1023 / 1024.0f : r / 16.0f;
                const float level_b = b == 16 ? 1023 / 1024.0f : b / 16.0f;
                for (const kv1::lut17* t : {&kv1::skintone_lut_sonnenbrand_data, &kv1::skintone_lut_gelbsucht_data}) {
                    ASSERT_EQ((*t)[k].a, 1.0f);
                    ASSERT_EQ((*t)[k].r, level_r);
                    ASSERT_EQ((*t)[k].b, level_b);
                }
                const float id_g = g == 16 ? 1023 / 1024.0f : g / 16.0f;
                // Largest drop and rise of green below or above the identity, over all nodes,
                // checked against the bounds after the loop.
                most_lowered = std::max(most_lowered, id_g - kv1::skintone_lut_sonnenbrand_data[k].g);
                most_raised = std::max(most_raised, kv1::skintone_lut_gelbsucht_data[k].g - id_g);
                ASSERT_LE(kv1::skintone_lut_sonnenbrand_data[k].g, id_g);
                ASSERT_GE(kv1::skintone_lut_gelbsucht_data[k].g, id_g);
            }
    EXPECT_LE(most_lowered, 0.0977f);
    EXPECT_LE(most_raised, 0.1641f);
}

}  // namespace
