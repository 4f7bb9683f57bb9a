/*
 * Checks the drawing helpers and members on small images. clip_line is tested on a table of
 * segments. distance_point_line measures to the segment and its ends, and blend_over works on
 * packed ARGB. draw_line is checked both as a plain one-pixel line and as a wide line with a
 * linear falloff set by width and hardness, including joints. draw_path, draw_polygon with the
 * even-odd rule and an alpha-only mode, agreement across 4-byte containers, and refusal of other
 * depths are covered too. The helpers blank1, grey_at and set_pixels read 1-byte images as packed
 * rows of width bytes.
 */
#include "image_op_fixtures.h"

#include "kv/draw.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace image_op_test;
using kv::point_2d;

using grey = kv::pixel<1, unsigned char>;

// memset over width * height bytes matches grey_at, which indexes y * width + x.
simple1 blank1(int width, int height, int value = 0) {
    simple1 image(width, height, false);
    std::memset(image.image.data(), value, std::size_t(width) * height);
    return image;
}

int grey_at(const simple1& image, int x, int y) {
    return image.image.data()[y * image.image.width() + x];
}

// Collects the (x, y) of every nonzero pixel in a std::set, so tests compare exact pixel sets in a
// fixed order.
std::set<std::pair<int, int>> set_pixels(const simple1& image) {
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < image.image.height(); ++y)
        for (int x = 0; x < image.image.width(); ++x)
            if (grey_at(image, x, y) != 0) pixels.insert({x, y});
    return pixels;
}

// Each case gives a segment, whether clip_line reports it fully outside, and the clipped ends
// otherwise. The INT_MIN and INT_MAX rows show the clipping survives ends at the int limits.
TEST(ClipLine, Table) {
    struct clip_case {
        const char* name;
        int x0, y0, x1, y1;
        bool outside;
        int cx0, cy0, cx1, cy1;
    };
    const std::vector<clip_case> cases = {
        {"inside", 1, 2, 5, 7, false, 1, 2, 5, 7},
        {"left to right", -10, 5, 19, 5, false, 0, 5, 9, 5},
        {"right to left", 19, 5, -10, 5, false, 9, 5, 0, 5},
        {"top to bottom", 4, -10, 4, 20, false, 4, 0, 4, 9},
        {"bottom to top", 4, 20, 4, -10, false, 4, 9, 4, 0},
        {"corner to corner", -5, -5, 14, 14, false, 0, 0, 9, 9},
        {"both left", -5, 2, -1, 8, true, 0, 0, 0, 0},
        {"both below", 2, 10, 8, 30, true, 0, 0, 0, 0},
        {"past the top left corner", -5, 3, 3, -5, true, 0, 0, 0, 0},
        {"int ends, across", INT_MIN, 5, INT_MAX, 5, false, 0, 5, 9, 5},
        {"int ends, diagonal", INT_MIN, INT_MIN, INT_MAX, INT_MAX, false, 0, 0, 9, 9},
        {"int ends, outside", INT_MIN, INT_MIN, INT_MIN, INT_MAX, true, 0, 0, 0, 0},
    };
    for (const clip_case& c : cases) {
        int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        // With limits 9, 9 the clipped ends land on 0 through 9, so the limits act as the largest
        // coordinates kept. The ends are only checked when the segment is not outside.
        const bool outside = kv::clip_line(x0, y0, x1, y1, 9, 9);
        EXPECT_EQ(outside, c.outside) << c.name;
        if (!c.outside) {
            EXPECT_EQ(x0, c.cx0) << c.name;
            EXPECT_EQ(y0, c.cy0) << c.name;
            EXPECT_EQ(x1, c.cx1) << c.name;
            EXPECT_EQ(y1, c.cy1) << c.name;
        }
    }
}

// The distance is to the segment, not the infinite line: points before A or past B are measured to
// that end, each a 3-4-5 triangle. With A = B it is the distance to that point.
TEST(DistancePointLine, Table) {
    struct distance_case {
        int px, py, ax, ay, bx, by;
        float distance;
    };
    const std::vector<distance_case> cases = {
        {5, 5, 0, 0, 10, 0, 5.0f},    // above the middle
        {-3, 4, 0, 0, 10, 0, 5.0f},   // before A
        {13, -4, 0, 0, 10, 0, 5.0f},  // past B
        {3, 4, 7, 7, 7, 7, 5.0f},     // A = B
        {6, 8, 0, 0, 0, 0, 10.0f},   {0, 3, -4, 0, 4, 0, 3.0f},
    };
    for (const distance_case& c : cases)
        EXPECT_FLOAT_EQ(kv::distance_point_line(c.px, c.py, c.ax, c.ay, c.bx, c.by), c.distance) << c.px << "," << c.py;
    // Ends at the int limits: the differences do not overflow.
    const float far = kv::distance_point_line(0, 3, INT_MIN, 0, INT_MAX, 0);
    EXPECT_TRUE(std::isfinite(far));
    EXPECT_LT(far, 1000.0f);
}

TEST(BlendOver, Table) {
    struct blend_case {
        const char* name;
        uint32_t destination, source, result;
    };
    const std::vector<blend_case> cases = {
        {"opaque source", 0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u},
        {"source of alpha 0", 0x80102030u, 0x00FFFFFFu, 0x80102030u},
        {"over a transparent pixel", 0x00FFFFFFu, 0x66336699u, 0x66336699u},
        // a = 0.5, b = 0.5: the mean of the colours, opaque.
        {"half over opaque", 0xFF0000C8u, 0x80C80000u, 0xFF640063u},
    };
    for (const blend_case& c : cases)
        EXPECT_EQ(kv::blend_over(kv::pixel_argb(c.destination), kv::pixel_argb(c.source)).value, c.result)
            << c.name << std::hex << " got " << kv::blend_over(c.destination, c.source).value;
}

TEST(DrawLine, PlainLines) {
    simple1 across = blank1(12, 9);
    // The line from -10 to 22 on row 5 is clipped to the 12 columns, so exactly row 5 is set.
    across.draw_line(-10, 5, 12 + 10, 5, grey{{200}});
    std::set<std::pair<int, int>> row5;
    for (int x = 0; x < 12; ++x) row5.insert({x, 5});
    EXPECT_EQ(set_pixels(across), row5);

    simple1 dot = blank1(12, 9);
    // A zero-length line still sets its one pixel.
    dot.draw_line(3, 4, 3, 4, grey{{200}});
    EXPECT_EQ(set_pixels(dot), (std::set<std::pair<int, int>>{{3, 4}}));

    simple1 left = blank1(12, 9);
    // A segment wholly left of the image sets nothing.
    left.draw_line(-8, 1, -1, 7, grey{{200}});
    EXPECT_TRUE(set_pixels(left).empty());

    // Both ends included, the colour written as it is.
    simple4 colour(8, 8, true);
    colour.draw_line(1, 1, 4, 3, kv::pixel<4, unsigned char>{{1, 2, 3, 4}});
    EXPECT_EQ(pixel_at(colour, 1, 1), (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_EQ(pixel_at(colour, 4, 3), (std::vector<unsigned char>{1, 2, 3, 4}));
}

// Width 1 with hardness 0.5 gives the same pixel set as a one-pixel line, at full colour.
TEST(DrawLine, WidthOneIsTheHardCentreLine) {
    simple1 image = blank1(10, 10);
    image.draw_line(0, 0, 4, 2, grey{{200}}, 1.0f, 0.5f, 0, 0, -1.0f, -1.0f);
    EXPECT_EQ(set_pixels(image), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(grey_at(image, 2, 1), 200);
}

// A horizontal wide line through row 20 of a black 1-byte image; the
// pixels of column 25 lie at distance d = |y - 20| from it.
std::vector<int> profile(float width, float hardness) {
    // Column 25 lies midway along the 5 to 45 line, away from its ends. Each distance 0 to 14 must
    // read the same above and below row 20.
    simple1 image = blank1(50, 41);
    image.draw_line(5, 20, 45, 20, grey{{200}}, width, hardness, 0, 0, -1.0f, -1.0f);
    std::vector<int> values;
    for (int d = 0; d <= 14; ++d) {
        EXPECT_EQ(grey_at(image, 25, 20 + d), grey_at(image, 25, 20 - d)) << d;
        values.push_back(grey_at(image, 25, 20 + d));
    }
    return values;
}

// The falloff is full up to full_until, then drops linearly to zero at none_from, and these sit
// half the width, 5, plus or minus 5 * (1 - hardness) from the line. For hardness 0.5 and d = 5
// that gives 200 * (7.5 - 5) / 5 = 100, within 1.
TEST(DrawLine, WideLineFallsOffLinearlyByDistance) {
    struct falloff_case {
        float hardness;
        double full_until, none_from;
    };
    for (const falloff_case& c : {falloff_case{0.5f, 2.5, 7.5}, falloff_case{0.0f, 0.0, 10.0}}) {
        const std::vector<int> values = profile(10.0f, c.hardness);
        for (int d = 0; d <= 14; ++d) {
            double expected = 200.0 * (c.none_from - d) / (c.none_from - c.full_until);
            expected = std::min(200.0, std::max(0.0, expected));
            EXPECT_NEAR(values[std::size_t(d)], expected, 1.0) << "hardness " << c.hardness << ", distance " << d;
        }
    }
}

// Hardness 1 makes the ramp zero long: full colour up to d = 5, nothing after.
TEST(DrawLine, HardnessOneIsAHardEdgeAtHalfTheWidth) {
    const std::vector<int> values = profile(10.0f, 1.0f);
    for (int d = 0; d <= 14; ++d) EXPECT_EQ(values[std::size_t(d)], d <= 5 ? 200 : 0) << d;
}

// A NaN width, an infinite width and a NaN hardness must each leave the image blank.
TEST(DrawLine, NonFiniteWidthOrHardnessDrawsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (auto [width, hardness] : {std::pair{nan, 0.5f}, std::pair{inf, 0.5f}, std::pair{10.0f, nan}}) {
        simple1 image = blank1(20, 20);
        image.draw_line(2, 10, 18, 10, grey{{200}}, width, hardness, 0, 0, -1.0f, -1.0f);
        EXPECT_TRUE(set_pixels(image).empty()) << width << " " << hardness;
    }
}

// A colour with alpha 0 must leave the colour bytes 10, 20, 30 and only pull alpha down by
// coverage. Alpha is 0 on the line, rises without falling outward, and is back to 200 at distance
// 10.
TEST(DrawLine, ColourOfAlphaZeroLowersOnlyAlpha) {
    simple4 image(50, 41, false);
    for (int i = 0; i < 50 * 41; ++i) {
        const unsigned char p[4] = {10, 20, 30, 200};
        std::memcpy(image.image.data() + 4 * i, p, 4);
    }
    image.draw_line(5, 20, 45, 20, kv::pixel<4, unsigned char>{{1, 2, 3, 0}}, 10.0f, 0.5f, 0, 0, -1.0f, -1.0f);
    int previous_alpha = -1;
    for (int d = 0; d <= 14; ++d) {
        const std::vector<unsigned char> p = pixel_at(image, 25, 20 + d);
        EXPECT_EQ(p[0], 10);
        EXPECT_EQ(p[1], 20);
        EXPECT_EQ(p[2], 30);
        EXPECT_GE(p[3], previous_alpha) << d;
        previous_alpha = p[3];
    }
    EXPECT_EQ(pixel_at(image, 25, 20)[3], 0);
    EXPECT_EQ(pixel_at(image, 25, 30)[3], 200);
}

TEST(DrawLine, JointTakesTheStrongerCoverageInsteadOfBlendingTwice) {
    // A path turning at (25, 20): from (5, 20) east, then south.
    auto draw = [](bool joint) {
        simple1 image = blank1(50, 50);
        image.draw_line(5, 20, 25, 20, grey{{200}}, 10.0f, 0.5f, 0, 0, -1.0f, -1.0f);
        // The joint arguments pass the start of the previous segment, and in this test 0, 0 stands
        // for no joint, so the second segment simply blends over the first.
        image.draw_line(25, 20, 25, 45, grey{{200}}, 10.0f, 0.5f, joint ? 5 : 0, joint ? 20 : 0, -1.0f, -1.0f);
        return image;
    };
    const simple1 joined = draw(true);
    const simple1 twice = draw(false);
    // (28, 24): 3 from the second segment (coverage 922 / 1024), 5 from the
    // first (512 / 1024). The joint gives the second's coverage alone; two
    // blends give more.
    EXPECT_NEAR(grey_at(joined, 28, 24), 200 * 922 / 1024, 1);
    // Two blends give about 200 * 0.9 = 180, then 180 + 20 * 0.5 = 190, well above the joined
    // value.
    EXPECT_GT(grey_at(twice, 28, 24), grey_at(joined, 28, 24) + 5);
    // (21, 20) lies on the first segment, where it left full colour (U = 0),
    // and 4 from the second: it stays full.
    EXPECT_EQ(grey_at(joined, 21, 20), 200);
    // On the second segment the colour is full either way.
    EXPECT_EQ(grey_at(joined, 25, 30), 200);
}

TEST(DrawPath, ClosedTwoPointPathBlendsTwice) {
    simple1 open_path = blank1(50, 41);
    open_path.draw_path({{5, 20}, {45, 20}}, grey{{200}}, 10.0f, 0.5f, false);
    simple1 closed_path = blank1(50, 41);
    closed_path.draw_path({{5, 20}, {45, 20}}, grey{{200}}, 10.0f, 0.5f, true);
    // Distance 5: weight 512 of 1024, once 100, twice 150.
    EXPECT_EQ(grey_at(open_path, 25, 25), 100);
    EXPECT_EQ(grey_at(closed_path, 25, 25), 150);
    simple1 one_point = blank1(10, 10);
    // A one-point path has no segment, so even closed it draws nothing.
    one_point.draw_path({{5, 5}}, grey{{200}}, 10.0f, 0.5f, true);
    EXPECT_TRUE(set_pixels(one_point).empty());
}

TEST(DrawPolygon, SquareAndDegenerateShapes) {
    simple1 square = blank1(30, 30);
    // draw_polygon returns the number of pixels it set. The 10 x 10 square sets columns 0 to 9 of
    // rows 1 to 10, 100 pixels.
    EXPECT_EQ(square.draw_polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, grey{{9}}, false), 100);
    std::set<std::pair<int, int>> expected;
    for (int y = 1; y <= 10; ++y)
        for (int x = 0; x <= 9; ++x) expected.insert({x, y});
    EXPECT_EQ(set_pixels(square), expected);

    // An empty list, one point, two points, a two-point out-and-back, and three equal points
    // enclose no area, so each returns 0 and sets nothing.
    const std::vector<std::vector<point_2d>> degenerate = {
        {}, {{3, 3}}, {{1, 1}, {8, 9}}, {{1, 1}, {8, 9}, {1, 1}}, {{2, 2}, {2, 2}, {2, 2}}};
    for (const auto& points : degenerate) {
        simple1 image = blank1(12, 12);
        EXPECT_EQ(image.draw_polygon(points, grey{{9}}, false), 0) << points.size();
        EXPECT_TRUE(set_pixels(image).empty());
    }
}

TEST(DrawPolygon, EvenOddRuleAndAlphaOnly) {
    // A five-point star: its centre is crossed twice and stays unset.
    simple1 star = blank1(40, 40);
    star.draw_polygon({{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}}, grey{{9}}, false);
    EXPECT_EQ(grey_at(star, 20, 20), 0);
    EXPECT_EQ(grey_at(star, 20, 8), 9);

    simple4 image(12, 12, true);
    // With the alpha-only flag the 4 x 4 square sets 16 pixels, and only their alpha takes 77; the
    // colour bytes stay 0.
    EXPECT_EQ(image.draw_polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, kv::pixel<4, unsigned char>{{9, 9, 9, 77}}, true),
              16);
    EXPECT_EQ(pixel_at(image, 1, 1), (std::vector<unsigned char>{0, 0, 0, 77}));
}

// The 4-byte containers draw the same bytes.
TEST(Drawing, FourByteContainersAgree) {
    // The lambda takes a fresh image by value and fills it with random bytes from seed 11. It
    // copies the four colour bytes into whatever pixel type the container has, so all three
    // containers draw with the same bytes. Then it runs a closed path, a wide line, a plain line
    // and an alpha-only polygon.
    auto draw = [](auto image) {
        fill_random(image, 11);
        using pixel = typename decltype(image)::pixel_type;
        pixel colour{};
        const unsigned char bytes[4] = {40, 80, 120, 160};
        std::memcpy(&colour, bytes, 4);
        image.draw_path({{3, 4}, {30, 9}, {12, 25}}, colour, 6.0f, 0.3f, true);
        image.draw_line(0, 31, 31, 0, colour, 2.5f, 0.0f, 0, 0, -1.0f, -1.0f);
        image.draw_line(5, 5, 20, 28, colour);
        image.draw_polygon({{16, 1}, {30, 20}, {2, 20}}, colour, true);
        return visible_bytes(image);
    };
    const auto expected = draw(simple4(32, 32, false));
    EXPECT_EQ(draw(crossbreed(32, 32, false)), expected);
    EXPECT_EQ(draw(bitmap(32, 32, false)), expected);
}

// On a 3-byte bitmap each of the four drawing members must fail the bpp_==4 check with the bytes
// untouched. An RGB888 crossbreed must fail the same check for a plain line.
TEST(Drawing, OtherDepthsAreRefusedBeforeAnyPixelChanges) {
    const kv::pixel_argb colour(255, 1, 2, 3);
    const std::vector<std::pair<std::string, std::function<void(bitmap&)>>> members = {
        {"plain line", [&](bitmap& b) { b.draw_line(0, 0, 5, 5, colour); }},
        {"wide line", [&](bitmap& b) { b.draw_line(0, 0, 5, 5, colour, 4.0f, 0.5f, 0, 0, -1.0f, -1.0f); }},
        {"path",
         [&](bitmap& b) {
             b.draw_path({{0, 0}, {5, 5}}, colour, 4.0f, 0.5f, true);
         }},
        {"polygon",
         [&](bitmap& b) {
             b.draw_polygon({{0, 0}, {5, 0}, {5, 5}}, colour, false);
         }},
    };
    for (const auto& member : members) {
        const std::string& name = member.first;
        const std::function<void(bitmap&)>& draw = member.second;
        bitmap rgb = bitmap_pattern(8, 8, 3);
        const std::vector<unsigned char> before = visible_bytes(rgb);
        EXPECT_NE(test_support::thrown_string([&] { draw(rgb); }).find("\"bpp_==4\""), std::string::npos) << name;
        EXPECT_EQ(visible_bytes(rgb), before) << name;
    }
    crossbreed rgb888 = crossbreed_pattern(8, 8, QImage::Format_RGB888);
    EXPECT_NE(test_support::thrown_string([&] { rgb888.draw_line(0, 0, 5, 5, colour); }).find("\"bpp_==4\""),
              std::string::npos);
}

}  // namespace
