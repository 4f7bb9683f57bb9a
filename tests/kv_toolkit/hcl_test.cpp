/*
 * Checks the kv colour conversions: RGB to HCL and back for 8- and 16-bit channels, the variant
 * that adapts luminance at the bi-cone limit, RGB to HSV, and HSV to pixels. HCL values are
 * integers; in these examples hue runs to 360000, and chroma and luminance to 100000. Small
 * wrappers turn the out-parameter calls into the local hcl struct and three-int arrays, so
 * EXPECT_EQ can compare and print whole colours.
 */
#include "kv/hcl.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

// Mirrors the three out-parameters; operator== and operator<< let gtest compare and print it.
struct hcl {
    int h, c, l;
};

bool operator==(const hcl& a, const hcl& b) {
    return a.h == b.h && a.c == b.c && a.l == b.l;
}

std::ostream& operator<<(std::ostream& os, const hcl& v) {
    return os << "(" << v.h << ", " << v.c << ", " << v.l << ")";
}

// The casts pick the overload: unsigned char channels for 8-bit, unsigned short for 16-bit.
hcl from_rgb8(int r, int g, int b) {
    hcl v{};
    kv::rgb_to_hcl(static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b), v.h,
                   v.c, v.l);
    return v;
}

hcl from_rgb16(int r, int g, int b) {
    hcl v{};
    kv::rgb_to_hcl(static_cast<unsigned short>(r), static_cast<unsigned short>(g), static_cast<unsigned short>(b), v.h,
                   v.c, v.l);
    return v;
}

// The template argument is the output channel type; to_rgb8 below reads into int instead.
std::array<int, 3> to_rgb16(const hcl& v) {
    unsigned short r, g, b;
    kv::hcl_to_rgb_16<unsigned short>(v.h, v.c, v.l, r, g, b);
    return {r, g, b};
}

std::array<int, 3> to_rgb8(const hcl& v) {
    int r, g, b;
    kv::hcl_to_rgb_8<int>(v.h, v.c, v.l, r, g, b);
    return {r, g, b};
}

std::array<int, 3> to_rgb16_adapt(const hcl& v) {
    unsigned short r, g, b;
    kv::hcl_to_rgb_16_adapt_luminance<unsigned short>(v.h, v.c, v.l, r, g, b);
    return {r, g, b};
}

// One table of the conversion examples: each RGB colour, its HCL, and the
// colour that comes back. The 8-bit colours all come back unchanged; 16-bit
// colours may lose a few units.
struct example {
    bool wide;  // 16-bit channels
    std::array<int, 3> rgb;
    hcl expected;
    std::array<int, 3> back;
};

// The 8-bit row 200, 100, 50 and the 16-bit row 51400, 25700, 12850, each channel times 257, give
// the same HCL, yet the 16-bit one comes back one unit lower in red and green.
const example examples[] = {
    {false, {255, 0, 0}, {360000, 100000, 50000}, {255, 0, 0}},  // red axis reaches 360000 in 8 bits
    {false, {0, 255, 0}, {120000, 100000, 50000}, {0, 255, 0}},
    {false, {0, 0, 255}, {240000, 100000, 50000}, {0, 0, 255}},
    {false, {255, 255, 0}, {60000, 100000, 50000}, {255, 255, 0}},
    {false, {0, 255, 255}, {180000, 100000, 50000}, {0, 255, 255}},
    {false, {255, 0, 255}, {300000, 100000, 50000}, {255, 0, 255}},
    {false, {255, 128, 0}, {30117, 100000, 50000}, {255, 128, 0}},
    {false, {200, 100, 50}, {20000, 58823, 49019}, {200, 100, 50}},
    {false, {128, 128, 128}, {0, 0, 50196}, {128, 128, 128}},
    {false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {false, {255, 255, 255}, {0, 0, 100000}, {255, 255, 255}},
    {true, {65535, 0, 0}, {0, 100000, 50000}, {65535, 0, 0}},  // ... but 0 in 16 bits
    {true, {65535, 32768, 0}, {30000, 100000, 50000}, {65535, 32768, 0}},
    {true, {51400, 25700, 12850}, {20000, 58823, 49019}, {51399, 25699, 12850}},
    {true, {2501, 63719, 1791}, {119313, 94496, 49980}, {2498, 63719, 1790}},
    {true, {32768, 32768, 32768}, {0, 0, 50000}, {32768, 32768, 32768}},
    {true, {1, 1, 1}, {0, 0, 1}, {0, 0, 0}},
    {true, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {true, {65535, 65535, 65535}, {0, 0, 100000}, {65535, 65535, 65535}},
};

// Each row is checked in both directions; the trace names the failing colour.
TEST(Hcl, ConversionExamplesBothWays) {
    for (const example& e : examples) {
        SCOPED_TRACE(testing::Message() << (e.wide ? "16-bit " : "8-bit ") << e.rgb[0] << ", " << e.rgb[1] << ", "
                                        << e.rgb[2]);
        const hcl v = e.wide ? from_rgb16(e.rgb[0], e.rgb[1], e.rgb[2]) : from_rgb8(e.rgb[0], e.rgb[1], e.rgb[2]);
        EXPECT_EQ(v, e.expected);
        EXPECT_EQ(e.wide ? to_rgb16(v) : to_rgb8(v), e.back);
    }
}

TEST(Hcl, ToRgbScalesThrough65536AndCaps) {
    // Luminance is scaled through 65536 and capped: 100000 would give 65536, held at 65535, and
    // 50000 gives 32768.
    EXPECT_EQ(to_rgb16({0, 0, 100000}), (std::array<int, 3>{65535, 65535, 65535}));
    EXPECT_EQ(to_rgb16({0, 0, 50000}), (std::array<int, 3>{32768, 32768, 32768}));
    EXPECT_EQ(to_rgb16({0, 0, 0}), (std::array<int, 3>{0, 0, 0}));
    // Hue 30000 at half chroma and luminance gives 0.75, 0.5 and 0.25 of 65536.
    EXPECT_EQ(to_rgb16({30000, 50000, 50000}), (std::array<int, 3>{49152, 32768, 16384}));
    EXPECT_EQ(to_rgb16({90000, 50000, 50000}), (std::array<int, 3>{32768, 49152, 16384}));
    EXPECT_EQ(to_rgb8({0, 0, 50000}), (std::array<int, 3>{128, 128, 128}));
    EXPECT_EQ(to_rgb8({0, 0, 100000}), (std::array<int, 3>{255, 255, 255}));
}

TEST(Hcl, HueIsReducedModulo360000) {
    const hcl base{359999, 60000, 40000};
    // Hue -1 equals 359999 and multiples of 360000 equal 0; for INT_MIN, C++ % keeps the
    // dividend's sign, giving -83648, which plus 360000 is 276352.
    EXPECT_EQ(to_rgb16({-1, 60000, 40000}), to_rgb16(base));
    for (int h : {360000, -360000, 720000}) EXPECT_EQ(to_rgb16({h, 60000, 40000}), to_rgb16({0, 60000, 40000})) << h;
    // Every int is accepted.
    EXPECT_EQ(to_rgb16({-2147483647 - 1, 60000, 40000}), to_rgb16({(-2147483647 - 1) % 360000 + 360000, 60000, 40000}));
    // The sector borders agree from both sides.
    EXPECT_EQ(to_rgb16({60000, 100000, 50000}), (std::array<int, 3>{65535, 65535, 0}));
    EXPECT_EQ(to_rgb16({120000, 100000, 50000}), (std::array<int, 3>{0, 65535, 0}));
}

TEST(Hcl, BiConeLimitKeepsLuminanceOrChroma) {
    // At luminance 80000 full chroma cannot be reached: the plain form keeps luminance and gives
    // 0.6 of 65535 in green and blue, while the adapting form keeps chroma and returns pure red.
    EXPECT_EQ(to_rgb16({0, 100000, 80000}), (std::array<int, 3>{65535, 39321, 39321}));
    EXPECT_EQ(to_rgb16_adapt({0, 100000, 80000}), (std::array<int, 3>{65535, 0, 0}));
    EXPECT_EQ(to_rgb16_adapt({0, 60000, 90000}), (std::array<int, 3>{65535, 26214, 26214}));
    // Here the adapting form raises luminance from 10000 to 30000 to keep chroma 60000.
    EXPECT_EQ(to_rgb16_adapt({0, 60000, 10000}), to_rgb16({0, 60000, 30000}));
    // Inside the cone both agree; out-of-range values are clamped first.
    EXPECT_EQ(to_rgb16_adapt({200000, 30000, 40000}), to_rgb16({200000, 30000, 40000}));
    // Out-of-range chroma and luminance are clamped first, so luminance -7 gives black and 700000
    // gives white.
    EXPECT_EQ(to_rgb16({0, 500000, -7}), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(to_rgb16({0, -5, 700000}), (std::array<int, 3>{65535, 65535, 65535}));
}

// The int and float instantiations give the same numbers, and unsigned char returns the 8-bit
// example colour.
TEST(Hcl, InstancesHoldTheSameNumbers) {
    int ri, gi, bi;
    float rf, gf, bf;
    unsigned char rc, gc, bc;
    kv::hcl_to_rgb_16<int>(30000, 50000, 50000, ri, gi, bi);
    kv::hcl_to_rgb_16<float>(30000, 50000, 50000, rf, gf, bf);
    EXPECT_EQ(ri, 49152);
    EXPECT_EQ(rf, 49152.0f);
    EXPECT_EQ(gf, 32768.0f);
    EXPECT_EQ(bf, 16384.0f);
    kv::hcl_to_rgb_8<unsigned char>(20000, 58823, 49019, rc, gc, bc);
    EXPECT_EQ(rc, 200);
    EXPECT_EQ(gc, 100);
    EXPECT_EQ(bc, 50);
}

// Every 8-bit colour there and back: the integer rules lose at most one unit
// in one channel, and only for a handful of deep blues and greens.
TEST(Hcl, Exhaustive8BitRoundTrip) {
    // Covers all 16,777,216 colours: worst is the largest sum of channel differences, inexact the
    // count of colours that differ.
    int inexact = 0, worst = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const auto back = to_rgb8(from_rgb8(r, g, b));
                const int d = std::abs(back[0] - r) + std::abs(back[1] - g) + std::abs(back[2] - b);
                if (d) ++inexact;
                if (d > worst) worst = d;
            }
    EXPECT_EQ(worst, 1);
    EXPECT_EQ(inexact, 78);
    EXPECT_EQ(to_rgb8(from_rgb8(0, 1, 207)), (std::array<int, 3>{0, 0, 207}));
}

TEST(Hcl, SixteenBitGreyOneIsLost) {
    // Grey 1 of 65535 maps to luminance 1 of 100000, which scales back through 65536 to less than
    // one unit, hence 0.
    EXPECT_EQ(from_rgb16(1, 1, 1), (hcl{0, 0, 1}));
    EXPECT_EQ(to_rgb16({0, 0, 1}), (std::array<int, 3>{0, 0, 0}));
}

// Hue comes in whole degrees, saturation and value in percent, all truncated: a value of 20 of 255
// is 7.84 percent, so 7.
TEST(Hsv, SinglePrecisionResults) {
    struct hsv_case {
        std::array<int, 3> rgb;
        std::array<int, 3> hsv;
    };
    const hsv_case cases[] = {
        {{255, 0, 0}, {0, 100, 100}},
        {{0, 255, 0}, {120, 100, 100}},
        {{255, 0, 255}, {300, 100, 100}},
        // -1/3 - (-1) rounds to a float just below 2/3, so blue lands below 240.
        {{0, 0, 255}, {239, 100, 100}},
        {{255, 0, 1}, {359, 100, 100}},
        {{128, 128, 128}, {0, 0, 50}},
        {{0, 0, 0}, {0, 0, 0}},
        // s = (20 - 1) / 20 is a float just below 0.95; times 100 in single
        // precision it rounds to 95, in double it stays below and truncates to 94.
        {{1, 1, 20}, {239, 95, 7}},
    };
    for (const auto& c : cases) {
        int h, s, v;
        kv::rgb_to_hsv(c.rgb[0], c.rgb[1], c.rgb[2], h, s, v);
        EXPECT_EQ((std::array<int, 3>{h, s, v}), c.hsv) << c.rgb[0] << ", " << c.rgb[1] << ", " << c.rgb[2];
    }
    // The float form leaves hue unrounded, just below 240, and gives saturation and value in 0..1.
    float h, s, v;
    kv::rgb_to_hsv_float(0, 0, 255, h, s, v);
    EXPECT_LT(h, 240.0f);
    EXPECT_GT(h, 239.99f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(v, 1.0f);
}

TEST(Hsv, PixelsFromHsv) {
    using p3 = kv::pixel<3, unsigned char>;
    using p4 = kv::pixel<4, unsigned char>;
    const p3 red3 = kv::pixel_hsv<p3>(0, 100, 100);
    EXPECT_EQ(red3[0], 255);
    EXPECT_EQ(red3[1], 0);
    EXPECT_EQ(red3[2], 0);
    const p4 red4 = kv::pixel_hsv<p4>(0, 100, 100);  // B, G, R, 0
    EXPECT_EQ(red4[0], 0);
    EXPECT_EQ(red4[1], 0);
    EXPECT_EQ(red4[2], 255);
    EXPECT_EQ(red4[3], 0);
    // Grey at value 50 gives 127, so half of 255 is truncated.
    const p3 grey = kv::pixel_hsv<p3>(77, 0, 50);
    EXPECT_EQ(grey[0], 127);
    EXPECT_EQ(grey[1], 127);
    EXPECT_EQ(grey[2], 127);
    // Hue wraps; the rising and falling channels follow the sector.
    const p3 a = kv::pixel_hsv<p3>(-300, 100, 100);  // 60 degrees
    const p3 b = kv::pixel_hsv<p3>(60, 100, 100);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[1], 255);
    EXPECT_EQ(b[2], 0);
    const p3 orange = kv::pixel_hsv<p3>(30, 100, 100);
    EXPECT_EQ(orange[0], 255);
    EXPECT_EQ(orange[1], 128);  // 255 - trunc(30 * 255 / 60)
    EXPECT_EQ(orange[2], 0);

    // Float form: grey is truncated, colours are rounded.
    const p3 grey_f = kv::pixel_hsv_float<p3>(0.0f, 0.0f, 0.5f);
    EXPECT_EQ(grey_f[0], 127);
    // A colour at value 0.5 gives 128: 127.5 rounded half away from zero.
    const p3 red_f = kv::pixel_hsv_float<p3>(0.0f, 1.0f, 0.5f);
    EXPECT_EQ(red_f[0], 128);
    EXPECT_EQ(red_f[1], 0);
    EXPECT_EQ(red_f[2], 0);
    // 0.7f x 255 is 178.499997 in double but rounds to 178.5 in single
    // precision, which rounds half away from zero to 179.
    const p3 red_07 = kv::pixel_hsv_float<p3>(0.0f, 1.0f, 0.7f);
    EXPECT_EQ(red_07[0], 179);
    EXPECT_EQ(red_07[1], 0);
    EXPECT_EQ(red_07[2], 0);
    // Hue -60 wraps to 300, magenta; in the 4-byte pixel, blue and red sit at indexes 0 and 2.
    const p4 magenta_f = kv::pixel_hsv_float<p4>(-60.0f, 1.0f, 1.0f);
    EXPECT_EQ(magenta_f[0], 255);
    EXPECT_EQ(magenta_f[1], 0);
    EXPECT_EQ(magenta_f[2], 255);
    EXPECT_EQ(magenta_f[3], 0);
}

}  // namespace
