#include "kv/cone_auto_radius.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kv::hcl_lut_cone_item;

struct point_case {
    int r, g, b;
    bool automatic;
    bool disabled;
    int radius_before;
    int radius_after;
};

struct auto_radius_case {
    std::string name;
    std::vector<point_case> points;
    std::optional<bool> all_automatic;

    friend void PrintTo(const auto_radius_case& c, std::ostream* os) { *os << c.name; }
};

class AutoRadius : public ::testing::TestWithParam<auto_radius_case> {};

TEST_P(AutoRadius, RadiiAndToggle) {
    const auto_radius_case& c = GetParam();
    std::vector<std::shared_ptr<hcl_lut_cone_item>> points;
    for (const point_case& pc : c.points) {
        auto p = std::make_shared<hcl_lut_cone_item>(nullptr, 0, 0, 0);
        p->color_original = {static_cast<unsigned short>(pc.b), static_cast<unsigned short>(pc.g),
                             static_cast<unsigned short>(pc.r), 0};
        // Targets take no part.
        p->color_modified = {65535, 0, 12345, 0};
        p->auto_radius = pc.automatic;
        p->disabled = pc.disabled;
        p->radius = pc.radius_before;
        points.push_back(p);
    }

    EXPECT_EQ(kv::refresh_auto_radii(points), c.all_automatic);
    for (std::size_t n = 0; n < points.size(); ++n) EXPECT_EQ(points[n]->radius, c.points[n].radius_after) << n;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoRadius,
    ::testing::Values(
        auto_radius_case{"NoPointsLeaveTheToggle", {}, std::nullopt},
        auto_radius_case{"ApartInRedOnly",
                         {{10000, 500, 500, true, false, 21845, 3000}, {13000, 500, 500, true, false, 21845, 3000}},
                         true},
        auto_radius_case{"EqualSourcesGiveOne",
                         {{7000, 8000, 9000, true, false, 21845, 1}, {7000, 8000, 9000, true, false, 5, 1}},
                         true},
        // The nearest neighbour counts, not the first or the last.
        auto_radius_case{
            "NearestOfSeveral",
            {{0, 0, 0, true, false, 1, 3000}, {3000, 0, 0, true, false, 1, 3000}, {10000, 0, 0, true, false, 1, 7000}},
            true},
        // Disabled points and points with a fixed radius are neighbours too,
        // and keep their own radius.
        auto_radius_case{"EveryOtherPointIsANeighbour",
                         {{0, 0, 0, true, false, 100, 4000},
                          {5000, 0, 0, false, false, 777, 777},
                          {0, 4000, 0, false, true, 888, 888}},
                         false},
        auto_radius_case{"DisabledAutomaticPointIsUpdated",
                         {{0, 0, 0, true, true, 100, 2500}, {0, 0, 2500, false, false, 777, 777}},
                         false},
        // Squared distance 4113^2 - 1 rounds up in single precision, and so
        // does its root: 4113, where the exact root truncates to 4112.
        auto_radius_case{
            "SinglePrecision", {{0, 0, 0, true, false, 1, 4113}, {3652, 1892, 0, false, false, 1, 1}}, false},
        // Both partial sums round in single precision and the root rounds up
        // to 67065; squares summed exactly, a double root or another order of
        // the sum give 67064.
        auto_radius_case{
            "SinglePrecisionSum", {{0, 0, 0, true, false, 1, 67065}, {19222, 55884, 31705, false, false, 1, 1}}, false},
        // The largest distance in the cube: its square is not exact in a float.
        auto_radius_case{
            "BlackToWhite", {{0, 0, 0, true, false, 1, 113509}, {65535, 65535, 65535, true, false, 1, 113509}}, true},
        // Nothing to reach: the radius stays as it was.
        auto_radius_case{"LonePointKeepsItsRadius", {{100, 200, 300, true, false, 12345, 12345}}, true}),
    [](const ::testing::TestParamInfo<auto_radius_case>& info) { return info.param.name; });

}  // namespace
