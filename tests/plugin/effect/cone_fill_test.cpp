// The LUT from the cone points and the trilinear lookup.

#include "cone_fill.h"
#include "lut_lookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Spacing between the 17 nodes on the 0..65535 scale, which is 65535 / 16, so node i sits at i *
// step and node 16 lands exactly on 65535.
constexpr float step = 4095.9375f;  // one node on the 0..65535 scale

// The falloff tables are filled once, on the first call, and the same instance then serves every
// test; the function-local static keeps them alive until the program ends.
const kv1::falloff_tables& tables() {
    static const auto t = [] {
        auto p = std::make_unique<kv1::falloff_tables>();
        kv1::fill_falloff_tables(*p);
        return p;
    }();
    return *t;
}

kv1::cone_point_record point(float r, float g, float b, float tr, float tg, float tb, float radius, int fall_off) {
    return {{65535, r, g, b}, {65535, tr, tg, tb}, radius, 1.0f, fall_off};
}

// The points are taken by value because fill_lut_from_points rewrites them, turning radius into
// the squared extent and setting distance_scale.
std::unique_ptr<kv1::lut17> filled(std::vector<kv1::cone_point_record> points) {
    auto lut = std::make_unique<kv1::lut17>();
    kv1::fill_lut_from_points(*lut, points, tables());
    return lut;
}

TEST(EffectConeFill, NoPointsGiveTheExactIdentity) {
    const auto lut = filled({});
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                const kv1::lut17_node& n = (*lut)[kv1::lut17_index(r, g, b)];
                ASSERT_EQ(n.a, 1.0f);
                ASSERT_EQ(n.r, r / 16.0f);
                ASSERT_EQ(n.g, g / 16.0f);
                ASSERT_EQ(n.b, b / 16.0f);
            }
}

// The extent mirrors the formula in OnePointMovesOnlyNodesWithinItsExtent: radius 73 gives (72 /
// 255) * 510 + 2 = 146 and 146 squared is 21316; radius 0 behaves like 1 (2 squared is 4) and 1000
// like 256 (512 squared is 262144).
TEST(EffectConeFill, RadiusSetsTheSquaredExtent) {
    struct {
        float radius;
        float extent;
    } const cases[] = {{1, 4}, {73, 21316}, {256, 262144}, {0, 4}, {1000, 262144}};
    for (const auto& c : cases) {
        std::vector<kv1::cone_point_record> points{point(0, 0, 0, 0, 0, 0, c.radius, 7)};
        kv1::lut17 lut;
        kv1::fill_lut_from_points(lut, points, tables());
        EXPECT_EQ(points[0].radius, c.extent) << c.radius;
        EXPECT_EQ(points[0].distance_scale, 65535.0f / c.extent) << c.radius;
        EXPECT_EQ(points[0].fall_off, 2) << "fall-off values beyond 3 count as 3";
    }
}

// Weight of each kind as a function of distance / extent, from the curves
// themselves rather than the tables.
double expected_weight(int kind, double t) {
    // Distances at or past the extent never move a node; below it, kind 0 falls linearly, kind 1
    // follows one minus a sine to the fourth power, and kind 2 is a step at half the extent.
    if (t >= 1) return 0;
    switch (kind) {
        case 0:
            return 1 - t;
        case 1:
            return 1 - std::pow(std::sin(t * 1.5707963267948966), 4);
        default:
            return t < 0.5 ? 1 : 0;
    }
}

// Only green is shifted, so red and blue must stay exactly at the identity and any change there
// shows a wrong axis or stride.
TEST(EffectConeFill, OnePointMovesOnlyNodesWithinItsExtent) {
    const float src[3] = {30000, 20000, 45000};
    const float shift = -9000;  // green only
    for (int kind = 0; kind < 3; ++kind) {
        for (float radius : {1.0f, 40.0f, 73.0f, 256.0f}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " radius " << radius);
            const auto lut = filled({point(src[0], src[1], src[2], src[0], src[1] + shift, src[2], radius, kind + 1)});
            // The distance is divided by the squared extent, matching the distance_scale of 65535
            // / extent checked above.
            const double r_ext = ((radius - 1) / 255.0) * 510 + 2;
            const double extent = r_ext * r_ext;
            int moved = 0;
            for (int i = 0; i < 17; ++i)
                for (int j = 0; j < 17; ++j)
                    for (int k = 0; k < 17; ++k) {
                        const kv1::lut17_node& n = (*lut)[kv1::lut17_index(i, j, k)];
                        ASSERT_EQ(n.r, i / 16.0f);
                        ASSERT_EQ(n.b, k / 16.0f);
                        const double d = std::sqrt(std::pow(i * step - src[0], 2) + std::pow(j * step - src[1], 2) +
                                                   std::pow(k * step - src[2], 2));
                        const double t = d / extent;
                        // The expected node value is clamped to 0..65535, so nodes near green 0
                        // that are pushed down stay at 0.
                        const double want = std::clamp(j * step + expected_weight(kind, t) * shift, 0.0, 65535.0);
                        if (d >= extent) {
                            // Smooth keeps up to 1/65535 of the shift at the extent itself.
                            if (kind == 0)
                                ASSERT_NEAR(n.g * 65535.0, j * step, std::fabs(shift) / 65535 + 0.01);
                            else
                                ASSERT_EQ(n.g, j / 16.0f) << i << "," << j << "," << k;
                        } else if (kind == 2 && std::fabs(t - 0.5) < 1e-4) {
                            continue;  // the step itself is pinned below
                        } else {
                            // A tolerance of 2 on the 0..65535 scale covers the tables' sampling
                            // of the curves and float rounding.
                            ASSERT_NEAR(n.g * 65535.0, want, 2.0) << i << "," << j << "," << k << " t " << t;
                        }
                        // Counts nodes whose green differs from the identity, including nodes
                        // beyond the extent that keep kind 0's small residue.
                        moved += n.g != j / 16.0f;
                    }
            // At radius 256 the extent of 262144 is larger than the cube's diagonal of about
            // 113509, so nearly every node lies inside it and moves.
            if (radius == 256.0f) {
                EXPECT_GT(moved, 2000);
            }
            // The nearest node to the source is about 1413 away, well beyond an extent of 4; kind
            // 0 is left out because its residue can still change a node.
            if (radius == 1.0f && kind > 0) {
                EXPECT_EQ(moved, 0);
            }
        }
    }
}

TEST(EffectConeFill, StrongStepsWhereTheIndexReachesHalf) {
    // Radius 73: E = 21316. A node exactly E / 2 = 10658 away in red keeps
    // weight 1 (index 32767); the table turns to 0 at index 32768.
    EXPECT_EQ(tables()[2][32767], 1.0f);
    EXPECT_EQ(tables()[2][32768], 0.0f);
    // Node 2 sits at 8191.875, so this source lies 10658 to its right in red, exactly half the
    // extent of 21316.
    const float sr = 2 * step + 10658;
    const auto lut = filled({point(sr, 0, 0, sr, 0, 30000, 73, 3)});
    // The expected blue is the 30000 shift scaled to 0..1 by about 1 / 65535, and the node's
    // identity blue is 0.
    EXPECT_EQ((*lut)[kv1::lut17_index(2, 0, 0)].b, 30000 * 1.5259022e-5f);
    EXPECT_EQ((*lut)[kv1::lut17_index(7, 0, 0)].b, 30000 * 1.5259022e-5f) << "9,821 away";
    EXPECT_EQ((*lut)[kv1::lut17_index(1, 0, 0)].b, 0.0f) << "14,754 away";
    EXPECT_EQ((*lut)[kv1::lut17_index(8, 0, 0)].b, 0.0f) << "13,918 away";
}

TEST(EffectConeFill, OverlappingShiftsAddAndAreClampedOnce) {
    // Node 8 of each axis, 32767.5, which is the centre of the cube and reads back as 0.5.
    const float c = 8 * step;
    // Two pushes of +30000 red on the same node add up beyond the top.
    auto lut = filled({point(c, c, c, c + 30000, c, c, 256, 1), point(c, c, c, c + 30000, c, c, 256, 1)});
    EXPECT_EQ((*lut)[kv1::lut17_index(8, 8, 8)].r, 1.0f);
    // +40000 and -40000 cancel: nothing is clamped between the points.
    lut = filled({point(c, c, c, c + 40000, c, c, 256, 1), point(c, c, c, c - 40000, c, c, 256, 1)});
    EXPECT_EQ((*lut)[kv1::lut17_index(8, 8, 8)].r, 0.5f);
    // A point at the black corner pushed down clamps at 0.
    lut = filled({point(0, 0, 0, 0, 0, 0, 256, 1), point(step, 0, 0, 0, 0, 0, 256, 1)});
    EXPECT_EQ((*lut)[kv1::lut17_index(0, 0, 0)].r, 0.0f);
}

std::unique_ptr<kv1::lut17> filled_identity() {
    return filled({});
}

// In the identity, an input that lies exactly on a node or between two nodes must interpolate back
// to itself with no rounding error.
TEST(EffectLookup, IdentityIsExactForEvery8And16BitValue) {
    const auto lut = filled_identity();
    for (int v = 0; v <= 255; ++v) {
        const float x = v / 255.0f;
        const float other = (255 - v) / 255.0f;
        const kv1::lut17_node out = kv1::lookup_lut17(*lut, x, other, x);
        ASSERT_EQ(out.r, x) << v;
        ASSERT_EQ(out.g, other) << v;
        ASSERT_EQ(out.b, x) << v;
        ASSERT_EQ(out.a, 1.0f);
    }
    for (int v = 0; v <= 32768; ++v) {  // 32768 / 32767 reads node 16
        const float x = v / 32767.0f;
        const float other = (32767 - std::min(v, 32767)) / 32767.0f;
        const kv1::lut17_node out = kv1::lookup_lut17(*lut, other, x, x);
        ASSERT_EQ(out.r, other) << v;
        ASSERT_EQ(out.g, std::min(x, 1.0f)) << v;
        ASSERT_EQ(out.b, std::min(x, 1.0f)) << v;
    }
}

TEST(EffectLookup, InterpolatesEachAxisInItsOwnLane) {
    // Multilinear functions are reproduced exactly by trilinear interpolation
    // (up to rounding), so swapped axes or strides show at once.
    kv1::lut17 lut;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                const float x = r / 16.0f, y = g / 16.0f, z = b / 16.0f;
                // The brace order fills a first, then r, g and b, which is why out.a is compared
                // with x * y.
                lut[kv1::lut17_index(r, g, b)] = {x * y, x + 0.5f * y * z, y - 0.25f * x * z, z * x * y};
            }
    const float samples[][3] = {{0.1f, 0.7f, 0.33f}, {0.99f, 0.01f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 0.2f, 0.03f}};
    for (const auto& s : samples) {
        const kv1::lut17_node out = kv1::lookup_lut17(lut, s[0], s[1], s[2]);
        EXPECT_NEAR(out.a, s[0] * s[1], 1e-6);
        EXPECT_NEAR(out.r, s[0] + 0.5f * s[1] * s[2], 1e-6);
        EXPECT_NEAR(out.g, s[1] - 0.25f * s[0] * s[2], 1e-6);
        EXPECT_NEAR(out.b, s[2] * s[0] * s[1], 1e-6);
    }
    // An input of 1 on every axis must read node 16 itself rather than interpolating past the
    // grid.
    const kv1::lut17_node top = kv1::lookup_lut17(lut, 1, 1, 1);
    EXPECT_EQ(top.r, lut[kv1::lut17_index(16, 16, 16)].r);
}

// NaN and values below 0 read the first node, and anything above 1, infinity included, reads the
// last.
TEST(EffectLookup, OutOfRangeInputsStayInBounds) {
    const auto lut = filled_identity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        float in, out;
    } const cases[] = {{nan, 0},
                       {-0.1f, 0},
                       {1.5f, 1},
                       {-std::numeric_limits<float>::infinity(), 0},
                       {std::numeric_limits<float>::infinity(), 1},
                       {17.0f / 16, 1}};
    for (const auto& c : cases) {
        const kv1::lut17_node out = kv1::lookup_lut17(*lut, c.in, c.in, c.in);
        EXPECT_EQ(out.r, c.out) << c.in;
        EXPECT_EQ(out.g, c.out) << c.in;
        EXPECT_EQ(out.b, c.out) << c.in;
    }
}

}  // namespace
