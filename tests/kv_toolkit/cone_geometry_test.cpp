// Where colours lie in the cone picture and how drags change them, checked
// against numbers worked out by hand from the picture's layout.
#include "kv/cone_geometry.h"
#include "kv/hcl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

kv::cone_projection project_16(unsigned short r, unsigned short g, unsigned short b) {
    int h = 0, c = 0, l = 0;
    kv::rgb_to_hcl(r, g, b, h, c, l);
    return kv::cone_project(h, c, l);
}

TEST(ConeGeometry, ColoursLieWhereThePictureShowsThem) {
    struct row {
        const char* what;
        unsigned short r, g, b;
        float x, y0, y;
    };
    const row rows[] = {
        {"mid grey", 32768, 32768, 32768, 220.0f, 172.0f, 172.0f},
        {"white", 65535, 65535, 65535, 220.0f, 172.0f, 7.0f},
        {"black", 0, 0, 0, 220.0f, 172.0f, 337.0f},
        {"red", 65535, 0, 0, 220.0f, 131.0f, 131.0f},
        {"green", 0, 65535, 0, 406.2f, 192.5f, 192.5f},
        {"blue", 0, 0, 65535, 33.8f, 192.5f, 192.5f},
        {"cyan, behind the axis", 0, 65535, 65535, 220.0f, 213.0f, 213.0f},
        // A dark red half way down: half the chroma, 82.5 pixels below its
        // middle-level place.
        {"dark red", 32768, 0, 0, 220.0f, 151.5f, 234.0f},
    };
    for (const row& r : rows) {
        const kv::cone_projection p = project_16(r.r, r.g, r.b);
        EXPECT_NEAR(p.x, r.x, 0.05f) << r.what;
        EXPECT_NEAR(p.y0, r.y0, 0.05f) << r.what;
        EXPECT_NEAR(p.y, r.y, 0.05f) << r.what;
    }
    // Hue 90000 lies at the right end of the middle level.
    const kv::cone_projection right = kv::cone_project(90000, 100000, 50000);
    EXPECT_NEAR(right.x, 435.0f, 1e-3f);
    EXPECT_NEAR(right.y0, 172.0f, 1e-3f);
}

TEST(ConeGeometry, MarkerPlaceIsInWholePixelsNearTheColour) {
    struct row {
        int h, c, l;
        int x, y;
    };
    const row rows[] = {
        {0, 100000, 50000, 220, 131},
        {120000, 100000, 50000, 406, 192},
        {0, 0, 100000, 220, 7},
        {0, 0, 0, 220, 337},
        {0, 0, 25000, 220, 254},
        {240000, 50000, 75000, 126, 99},
        {359999, 100000, 50000, 219, 131},
    };
    for (const row& r : rows) {
        const QPoint p = kv::cone_project_whole(r.h, r.c, r.l);
        EXPECT_EQ(p, QPoint(r.x, r.y)) << r.h << " " << r.c << " " << r.l;
        const kv::cone_projection exact = kv::cone_project(r.h, r.c, r.l);
        EXPECT_LE(std::abs(exact.x - float(p.x())), 1.0f);
        EXPECT_LE(std::abs(exact.y - float(p.y())), 1.0f);
    }
}

TEST(ConeGeometry, CrossSectionFollowsTheLuminanceAroundTheCentre) {
    struct row {
        int l;
        QRect rect;
    };
    const row rows[] = {
        {50000, QRect(5, 131, 430, 82)},
        {25000, QRect(113, 152, 214, 40)},
        {75000, QRect(113, 152, 214, 40)},
        {90000, QRect(177, 164, 86, 16)},
        {0, QRect(220, 172, 0, 0)},
        {100000, QRect(220, 172, 0, 0)},
        // Outside the range the level is that of black or white.
        {-5000, QRect(220, 172, 0, 0)},
        {250000, QRect(220, 172, 0, 0)},
        // One unit off the middle truncates to a smaller ellipse.
        {49999, QRect(6, 132, 428, 80)},
    };
    for (const row& r : rows) EXPECT_EQ(kv::cone_cross_section(r.l), r.rect) << r.l;
}

TEST(ConeGeometry, InfluenceCircleRadius) {
    struct row {
        int radius, pixels;
    };
    for (const row& r : {row{21845, 65}, row{40061, 119}, row{334, 0}, row{335, 1}, row{1048576, 3130}})
        EXPECT_EQ(kv::cone_influence_radius(r.radius), r.pixels) << r.radius;
}

TEST(ConeGeometry, ModifiersChooseTheDrag) {
    struct row {
        bool control, alt;
        kv::cone_drag kind;
    };
    const row rows[] = {
        {false, false, kv::cone_drag::luminance},
        {true, false, kv::cone_drag::top_view},
        {false, true, kv::cone_drag::hold},
        {true, true, kv::cone_drag::top_view},  // Control wins over Alt
    };
    for (const row& r : rows) EXPECT_EQ(kv::cone_drag_for(r.control, r.alt), r.kind) << r.control << r.alt;
    EXPECT_EQ(kv::cone_drag_factor(false), 0.5f);
    EXPECT_EQ(kv::cone_drag_factor(true), 0.05f);
}

TEST(ConeGeometry, VerticalDragChangesTheLuminance) {
    struct row {
        int pixels_down;
        bool shift;
        int l, expected;
    };
    const row rows[] = {
        {10, false, 50000, 47775}, {10, false, 80000, 77775}, {-10, false, 50000, 52225}, {10, true, 50000, 49777},
        {1, false, 50000, 49777},  {-1, true, 50000, 50022},  {0, false, 31234, 31234},
    };
    for (const row& r : rows) {
        const float dy = float(r.pixels_down) * kv::cone_drag_factor(r.shift);
        EXPECT_EQ(kv::cone_drag_luminance(r.l, dy), r.expected) << r.pixels_down << " shift " << r.shift;
    }
}

TEST(ConeGeometry, TopViewDragFollowsThePointer) {
    // Pure red moved 10 units right: the hue turns by atan(10 / 100).
    const kv::cone_hcl red = kv::cone_drag_top_view(0, 100000, 50000, 10.0f, 0.0f);
    EXPECT_EQ(red.h, 5710);
    EXPECT_EQ(red.c, 100498);  // beyond the bi-cone; the RGB conversion limits it
    EXPECT_EQ(red.l, 50000);

    struct row {
        const char* what;
        int h, c;
        float dx, dy;
        int min_h, max_h, c_expected;
    };
    const row rows[] = {
        // Toward the upper left of red the hue goes below 0 and stays so.
        {"red, up and left", 0, 100000, -20.0f, -10.0f, -90000, -1, -1},
        {"red, straight left", 0, 100000, -100.0f, 0.0f, -45001, -44999, 141421},
        // Green, moved down by 70 units, which stretch to 256.
        {"green, down", 120000, 100000, 0.0f, 70.0f, 164100, 164300, -1},
        // Into the axis: no chroma left; the hue of a zero vector is 0.
        {"red onto the axis", 0, 100000, 0.0f, 27.34375f, 0, 0, 0},
        {"grey, right", 0, 0, 30.0f, 0.0f, 90000, 90000, 30000},
    };
    for (const row& r : rows) {
        const kv::cone_hcl out = kv::cone_drag_top_view(r.h, r.c, 50000, r.dx, r.dy);
        EXPECT_GE(out.h, r.min_h) << r.what;
        EXPECT_LE(out.h, r.max_h) << r.what;
        if (r.c_expected >= 0) {
            EXPECT_EQ(out.c, r.c_expected) << r.what;
        }
        EXPECT_EQ(out.l, 50000) << r.what;
    }

    // A negative hue gives the colour of that hue plus 360 degrees.
    const kv::cone_hcl up_left = kv::cone_drag_top_view(0, 100000, 50000, -20.0f, -10.0f);
    unsigned short a[3], b[3];
    kv::hcl_to_rgb_16<unsigned short>(up_left.h, up_left.c, 50000, a[0], a[1], a[2]);
    kv::hcl_to_rgb_16<unsigned short>(up_left.h + 360000, up_left.c, 50000, b[0], b[1], b[2]);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[2], b[2]);
}

}  // namespace
