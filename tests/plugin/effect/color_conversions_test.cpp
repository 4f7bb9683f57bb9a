// The effect's RGB <-> HCL pair: sector table, fixed-point inverse, its
// truncations and its guards against values no slider would produce.

#include "color_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double to_radians = 1.7453292519943296e-5;  // per thousandth of a degree

struct forward_case {
    double r, g, b;
    double h;  // thousandths of a degree
    double chroma, luminance;
};

TEST(EffectRgbToHcl, SectorTable) {
    const forward_case cases[] = {
        {255, 0, 0, 360000, 100, 50},  // g == b: the sector that adds a full turn
        {0, 255, 0, 120000, 100, 50},
        {0, 0, 255, 240000, 100, 50},
        {255, 255, 0, 60000, 100, 50},
        {0, 255, 255, 180000, 100, 50},
        {255, 0, 255, 300000, 100, 50},
        {255, 0, 1, 359764.70588235294, 100, 50},
        {255, 1, 0, 235.29411764705881, 100, 50},
        {1, 0, 255, 240235.29411764706, 100, 50},
        {100, 100, 100, 0, 0, 39.215686274509807},
        {0, 0, 0, 0, 0, 0},
        {224, 160, 128, 20000, 37.647058823529413, 69.019607843137251},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        double h, ch, l;
        kv1::rgb_to_hcl_double(h, ch, l, c.r, c.g, c.b);
        // Through the module's own constant, not 2 pi / 360000: that differs in the last bit.
        EXPECT_DOUBLE_EQ(h, c.h * to_radians);
        EXPECT_DOUBLE_EQ(ch, c.chroma);
        EXPECT_DOUBLE_EQ(l, c.luminance);
    }
}

struct inverse_case {
    double hue, chroma, luminance;
    double r, g, b;
};

TEST(EffectHclToRgb, FixedPointTable) {
    const inverse_case cases[] = {
        {2 * pi, 100, 50, 256, 0, 0},  // a full turn wraps to red
        {0, 100, 50, 256, 0, 0},
        // 2 pi / 3 truncates to 119,999 thousandths; a hair more reaches green.
        {2 * pi / 3, 100, 50, 0.002, 256, 0},
        {2 * pi / 3 + 1e-9, 100, 50, 0, 256, 0},
        {4 * pi / 3 + 1e-9, 100, 50, 0, 0, 256},
        {0, 100, 90, 256, 204.8, 204.8},  // chroma cut to 20 by the bi-cone
        {0, 0, 100, 256, 256, 256},
        {0, 0, 50, 128, 128, 128},
        {-pi, 100, 50, 0, 256, 256},  // negative hues wrap
        {-2 * pi, 100, 50, 256, 0, 0},
        {0, 50, 150, 256, 256, 256},  // luminance above 100 clamped first
        {0, -20, 50, 128, 128, 128},  // negative chroma
        {1, 100, -5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hue << " " << c.chroma << " " << c.luminance);
        const kv1::rgb_double v = kv1::hcl_to_rgb_double(c.hue, c.chroma, c.luminance);
        EXPECT_DOUBLE_EQ(v.r, c.r);
        EXPECT_DOUBLE_EQ(v.g, c.g);
        EXPECT_DOUBLE_EQ(v.b, c.b);
    }
}

TEST(EffectHclToRgb, RoundTripCarriesTheScaleOf256Over255) {
    for (auto [in, out] : {std::pair{127.5, 128.0}, std::pair{255.0, 256.0}, std::pair{0.0, 0.0}}) {
        double h, c, l;
        kv1::rgb_to_hcl_double(h, c, l, in, in, in);
        const kv1::rgb_double v = kv1::hcl_to_rgb_double(h, c, l);
        EXPECT_DOUBLE_EQ(v.r, out) << in;
        EXPECT_DOUBLE_EQ(v.g, out) << in;
        EXPECT_DOUBLE_EQ(v.b, out) << in;
    }
}

TEST(EffectHclToRgb, HueTruncationLosesOneThousandthOnSomeWholeHues) {
    int lower = 0, first = -1;
    for (int h = 0; h < 360000; ++h) {
        const int64_t back = kv1::hue_thousandths(h * to_radians);
        ASSERT_TRUE(back == h || back == h - 1) << h;
        if (back == h - 1) {
            if (first < 0) first = h;
            ++lower;
        }
    }
    EXPECT_EQ(lower, 2226);
    EXPECT_EQ(first, 931);
}

TEST(EffectHclToRgb, AnyDoubleGivesColoursInRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {nan, 1e300, -1e300, inf, -inf, 9.3e18, -9.3e18, 0.5};
    for (double hue : values)
        for (double chroma : values)
            for (double lum : values) {
                const kv1::rgb_double v = kv1::hcl_to_rgb_double(hue, chroma, lum);
                for (double x : {v.r, v.g, v.b}) {
                    ASSERT_TRUE(x >= 0 && x <= 256) << hue << " " << chroma << " " << lum << " -> " << x;
                }
            }
    // NaN counts as 0; huge chroma and luminance clamp like 100.
    const kv1::rgb_double zero = kv1::hcl_to_rgb_double(nan, nan, nan);
    EXPECT_EQ(zero.r + zero.g + zero.b, 0.0);
    const kv1::rgb_double full = kv1::hcl_to_rgb_double(0, 1e300, 1e300);
    EXPECT_DOUBLE_EQ(full.r, 256);
    const kv1::rgb_double red = kv1::hcl_to_rgb_double(0, 1e300, 50);
    EXPECT_DOUBLE_EQ(red.r, 256);
    EXPECT_DOUBLE_EQ(red.g, 0);
    // A huge hue is reduced modulo 2 pi before truncation: 1e300 rad is some
    // angle, not the clamp of the 64-bit range.
    EXPECT_GE(kv1::hue_thousandths(1e300), -360000);
    EXPECT_LE(kv1::hue_thousandths(1e300), 360000);
    EXPECT_EQ(kv1::hue_thousandths(nan), 0);
    EXPECT_EQ(kv1::hue_thousandths(inf), 0);
}

TEST(EffectHclToRgb, HuesWithinTheIntegerRangeKeepTheirValue) {
    // Up to 2^62 thousandths the hue is not reduced before truncation, so
    // the wrap works on the exact whole number.
    const double x = 4611686018427387904.0;  // 2^62
    EXPECT_EQ(kv1::hue_thousandths(x * pi / 180000), static_cast<int64_t>(x * pi / 180000 * 180000 / pi));
    EXPECT_EQ(kv1::hue_thousandths(-pi), -180000);
}

}  // namespace
