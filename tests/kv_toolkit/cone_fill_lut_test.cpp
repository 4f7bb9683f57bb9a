#include "kv/cone_item.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using lut_type = kv::lut_rgba_17x17x17<unsigned short>;
using color = kv::bgra<unsigned short>;
using kv::hcl_lut_cone_item;

struct rgb {
    int r, g, b;
};

color to_color(rgb c) {
    return {static_cast<unsigned short>(c.b), static_cast<unsigned short>(c.g), static_cast<unsigned short>(c.r), 0};
}

struct node_at {
    int i, j, k;
};

class FillLut : public ::testing::Test {
protected:
    kv::huvola cone{QPixmap(), nullptr};

    hcl_lut_cone_item& add_point(rgb source, rgb target, int radius, uint8_t falloff) {
        auto p = std::make_shared<hcl_lut_cone_item>(&cone, 0, 0, 0);
        p->color_original = to_color(source);
        p->color_modified = to_color(target);
        p->radius = radius;
        p->falloff = falloff;
        cone.add(p, true);
        return *p;
    }

    // Starts from a LUT that is neither zero nor the identity, so a node the
    // fill forgets shows.
    lut_type fill(bool final) {
        lut_type lut;
        for (std::size_t n = 0; n < lut.size(); ++n) lut[n] = {1, 2, 3, 4};
        cone.fill_lut(lut, final);
        return lut;
    }

    static color lattice(node_at n) {
        return {static_cast<unsigned short>(lut_type::level(n.k)), static_cast<unsigned short>(lut_type::level(n.j)),
                static_cast<unsigned short>(lut_type::level(n.i)), 65535};
    }
};

TEST_F(FillLut, NoEnabledPointsGiveTheIdentity) {
    EXPECT_EQ(fill(false), lut_type::identity());

    for (uint8_t falloff : {0, 1, 2}) {
        hcl_lut_cone_item& p = add_point({30000, 20000, 10000}, {0, 65535, 0}, 60000, falloff);
        p.disabled = true;
        p.show_influence = true;
    }
    EXPECT_EQ(fill(false), lut_type::identity());
    EXPECT_EQ(fill(true), lut_type::identity());
}

TEST_F(FillLut, SourceEqualToTargetGivesTheIdentity) {
    add_point({30000, 20000, 10000}, {30000, 20000, 10000}, 60000, hcl_lut_cone_item::falloff_linear);
    add_point({65535, 0, 0}, {65535, 0, 0}, 40000, hcl_lut_cone_item::falloff_strong);
    add_point({4096, 4096, 4096}, {4096, 4096, 4096}, 100000, hcl_lut_cone_item::falloff_steep);
    EXPECT_EQ(fill(false), lut_type::identity());
    EXPECT_EQ(fill(true), lut_type::identity());
}

// One point that lifts blue by 60000; the blue each node ends with shows the
// weight of the curve at the node's distance.
struct curve_case {
    uint8_t falloff;
    int radius;
    rgb source;
    node_at node;
    int blue;  // expected; the node's red and green stay on the lattice

    friend void PrintTo(const curve_case& c, std::ostream* os) {
        *os << "falloff " << int(c.falloff) << ", radius " << c.radius << ", source (" << c.source.r << ", "
            << c.source.g << ", " << c.source.b << "), node (" << c.node.i << ", " << c.node.j << ", " << c.node.k
            << ")";
    }
};

class FillLutCurves : public FillLut, public ::testing::WithParamInterface<curve_case> {};

TEST_P(FillLutCurves, BlueAtNode) {
    const curve_case& c = GetParam();
    add_point(c.source, {c.source.r, c.source.g, c.source.b + 60000}, c.radius, c.falloff);
    const lut_type lut = fill(false);
    color expected = lattice(c.node);
    expected.b = static_cast<unsigned short>(c.blue);
    EXPECT_EQ(lut.at(c.node.i, c.node.j, c.node.k), expected);
}

constexpr uint8_t linear = hcl_lut_cone_item::falloff_linear;
constexpr uint8_t strong = hcl_lut_cone_item::falloff_strong;
constexpr uint8_t steep = hcl_lut_cone_item::falloff_steep;

INSTANTIATE_TEST_SUITE_P(
    Curves, FillLutCurves,
    ::testing::Values(
        // Linear: w = 1 - d / m.
        curve_case{linear, 8192, {0, 0, 0}, {0, 0, 0}, 60000}, curve_case{linear, 8192, {0, 0, 0}, {1, 0, 0}, 30000},
        curve_case{linear, 8192, {0, 0, 0}, {0, 0, 1}, 4096 + 30000}, curve_case{linear, 8192, {0, 0, 0}, {2, 0, 0}, 0},
        // 1 - 1/3 in single precision is 0.666666627: 60000 w + 4096 = 44095.996, truncated.
        curve_case{linear, 12288, {0, 0, 0}, {0, 0, 1}, 44095}, curve_case{linear, 12288, {0, 0, 0}, {3, 0, 0}, 0},
        // Steep: w = 1 - sin(t pi / 2)^4.
        curve_case{steep, 8192, {0, 0, 0}, {1, 0, 0}, 45000}, curve_case{steep, 12288, {0, 0, 0}, {1, 0, 0}, 56250},
        curve_case{steep, 8192, {0, 0, 0}, {2, 0, 0}, 0},
        // t = 39 / 43 widened before the product with pi / 2: 2517. The
        // product taken in single precision gives a sine one unit lower: 2516.
        curve_case{steep, 43, {39, 0, 0}, {0, 0, 0}, 2517},
        // Any fall-off other than linear and strong is steep.
        curve_case{7, 8192, {0, 0, 0}, {1, 0, 0}, 45000},
        // Strong: everything below half the radius (rounded down), nothing from there on.
        curve_case{strong, 8192, {0, 0, 0}, {0, 0, 0}, 60000}, curve_case{strong, 8192, {0, 0, 0}, {1, 0, 0}, 0},
        curve_case{strong, 8193, {0, 0, 0}, {1, 0, 0}, 0}, curve_case{strong, 8194, {0, 0, 0}, {1, 0, 0}, 60000},
        curve_case{strong, 21845, {10921, 0, 0}, {0, 0, 0}, 60000},
        curve_case{strong, 21845, {10922, 0, 0}, {0, 0, 0}, 0},
        // Squared distance 10922^2 - 1: its double root truncates to 10921 (a
        // single-precision root would round up to 10922).
        curve_case{strong, 21845, {10919, 161, 199}, {0, 0, 0}, 60000}));

// Radii of 1 and below reach no further than the point's own colour.
struct reach_case {
    uint8_t falloff;
    int radius;
    rgb source;
    std::optional<node_at> moved;

    friend void PrintTo(const reach_case& c, std::ostream* os) {
        *os << "falloff " << int(c.falloff) << ", radius " << c.radius << ", source (" << c.source.r << ", "
            << c.source.g << ", " << c.source.b << ")";
    }
};

class FillLutReach : public FillLut, public ::testing::WithParamInterface<reach_case> {};

TEST_P(FillLutReach, OnlyTheExactNodeMoves) {
    const reach_case& c = GetParam();
    add_point(c.source, {c.source.r, c.source.g, 65535 - c.source.b}, c.radius, c.falloff);
    lut_type expected = lut_type::identity();
    if (c.moved) expected.at(c.moved->i, c.moved->j, c.moved->k).b = static_cast<unsigned short>(65535 - c.source.b);
    EXPECT_EQ(fill(false), expected);
}

INSTANTIATE_TEST_SUITE_P(Radius1, FillLutReach,
                         ::testing::Values(reach_case{linear, 1, {4096, 8192, 0}, node_at{1, 2, 0}},
                                           reach_case{linear, 0, {4096, 8192, 0}, node_at{1, 2, 0}},
                                           reach_case{linear, -5, {4096, 8192, 0}, node_at{1, 2, 0}},
                                           reach_case{steep, 1, {4096, 8192, 0}, node_at{1, 2, 0}},
                                           reach_case{linear, 1, {4097, 8192, 0}, std::nullopt},
                                           // Half of 1 rounds down to 0: nothing is below it.
                                           reach_case{strong, 1, {4096, 8192, 0}, std::nullopt},
                                           reach_case{strong, 0, {4096, 8192, 0}, std::nullopt},
                                           // The last lattice step ends at 65535, not 65536.
                                           reach_case{linear, 1, {65535, 65535, 65535}, node_at{16, 16, 16}}));

// Each channel moves by its own shift times w = 0.666666627 and is truncated:
// 60000 w = 39999.996, 30000 w = 19999.998, 45000 w = 29999.998.
TEST_F(FillLut, EveryChannelMovesByItsOwnShiftAndTruncates) {
    add_point({0, 0, 0}, {60000, 30000, 45000}, 12288, linear);
    const lut_type lut = fill(true);
    EXPECT_EQ(lut.at(1, 0, 0), (color{29999, 19999, 4096 + 39999, 65535}));
    EXPECT_EQ(lut.at(0, 1, 0), (color{29999, 4096 + 19999, 39999, 65535}));
}

TEST_F(FillLut, InfluenceMarkingUnlessFinal) {
    hcl_lut_cone_item& p = add_point({0, 0, 0}, {0, 0, 1000}, 16384, linear);
    p.show_influence = true;

    const lut_type marked = fill(false);
    EXPECT_EQ(marked.at(0, 0, 0), (color{65535, 0, 65535, 65535}));         // pure magenta at the source
    EXPECT_EQ(marked.at(1, 0, 0), (color{49152, 0, 4096 + 49152, 65535}));  // w = 0.75
    EXPECT_EQ(marked.at(0, 2, 0), (color{32768, 0, 32768, 65535}));         // w = 0.5
    EXPECT_EQ(marked.at(0, 4, 0), lattice({0, 4, 0}));                      // at the radius

    const lut_type moved = fill(true);
    EXPECT_EQ(moved.at(0, 0, 0), (color{1000, 0, 0, 65535}));
    EXPECT_EQ(moved.at(1, 0, 0), (color{750, 0, 4096, 65535}));
    EXPECT_EQ(moved.at(0, 4, 0), lattice({0, 4, 0}));
}

// Node (4, 0, 0), red 16384, lies in the full-strength half of both points.
// The first lifts its red to 81919, the second takes 30000 off again: the
// second still measures its distance from the lattice colour, and the sum is
// clamped only when it is stored.
TEST_F(FillLut, OverlappingPointsAddAndClampOnce) {
    add_point({0, 0, 0}, {65535, 1000, 0}, 40000, strong);
    hcl_lut_cone_item& off = add_point({500, 0, 0}, {0, 0, 0}, 65535, linear);
    off.disabled = true;
    add_point({30000, 0, 0}, {0, 2000, 0}, 40000, strong);

    const lut_type lut = fill(false);
    EXPECT_EQ(lut.at(4, 0, 0), (color{0, 3000, 16384 + 65535 - 30000, 65535}));
    // Only the first point reaches node (0, 0, 0): clamped there.
    EXPECT_EQ(lut.at(0, 0, 0), (color{0, 1000, 65535, 65535}));
    // Only the second reaches node (12, 0, 0), red 49152, at distance 19152.
    EXPECT_EQ(lut.at(12, 0, 0), (color{0, 2000, 49152 - 30000, 65535}));
}

// Past 255 enabled points every pair is computed in full; the result must be
// the one the short cut gives.
TEST_F(FillLut, ManyPointsGiveTheSameResult) {
    add_point({20000, 30000, 40000}, {60000, 1000, 40000}, 30000, steep);
    add_point({50000, 10000, 0}, {0, 10000, 65535}, 25000, linear).show_influence = true;
    for (int n = 0; n < 253; ++n) add_point({n * 250, 0, 0}, {n * 250, 0, 0}, 20000, n % 3);
    const lut_type at_255 = fill(false);
    ASSERT_NE(at_255, lut_type::identity());
    add_point({65535, 0, 0}, {65535, 0, 0}, 20000, linear);
    EXPECT_EQ(fill(false), at_255);
}

}  // namespace
