// What the cone items draw, read back from the pixels of a rendered view:
// the disabled point's cross, the marker's outline, the guides of a selected
// point at two zooms, the mark of the colour under the mouse, and the cone
// image under the points.
#include "cone_scene.h"

#include "kv/cone_geometry.h"
#include "kv/hcl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using cone_test::brightness;
using cone_test::cone_scene;
using color = kv::bgra<unsigned short>;

color rgb_of(int h, int c, int l) {
    color out;
    kv::hcl_to_rgb_16<unsigned short>(h, c, l, out.r, out.g, out.b);
    return out;
}

bool reddish(QRgb p) {
    return qRed(p) > 170 && qGreen(p) < 90 && qBlue(p) < 110;
}

TEST(ConePaint, DisabledPointShowsARedCross) {
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "enabled");
        cone_scene s;
        auto point = s.add(40, 40, 200);
        point->disabled = disabled;
        s.render();  // places the point
        const QImage img = s.render();
        const QPoint c(int(std::floor(point->pos().x())), int(std::floor(point->pos().y())));
        // Along both diagonals, inside the disc.
        int red = 0;
        for (QPoint d : {QPoint(2, 2), QPoint(-3, -3), QPoint(2, -3), QPoint(-3, 2)})
            if (reddish(img.pixel(c + d))) ++red;
        EXPECT_EQ(red, disabled ? 4 : 0);
        // The disc keeps its source colour between the arms of the cross.
        const QRgb side = img.pixel(c + QPoint(3, 0));
        EXPECT_GT(qBlue(side), qRed(side) + 60);
    }
}

TEST(ConePaint, MarkerOutlineShowsThePointsState) {
    struct row {
        const char* what;
        bool influence, disabled;
        int r, g, b;  // the outer square over the background, half covered
    };
    const row rows[] = {
        {"plain", false, false, 160, 160, 160},
        {"influence", true, false, 160, 32, 160},
        {"disabled", false, true, 32, 32, 32},
        {"disabled wins", true, true, 32, 32, 32},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        cone_scene s;
        auto point = s.add(200, 150, 40, true);
        point->show_influence = r.influence;
        point->disabled = r.disabled;
        s.render();
        // Move the target away, so that only the marker is at the source.
        point->color_modified = rgb_of(0, 0, 0);
        s.render();
        ASSERT_NE(point->original_point, nullptr);
        const QImage img = s.render();
        const QPoint m = s.at(point->original_point);
        // The outer square's left edge (x = -6) covers half of column -7;
        // the grey inner square starts a column further in.
        const QRgb edge = img.pixel(m + QPoint(-7, 0));
        EXPECT_NEAR(qRed(edge), r.r, 12);
        EXPECT_NEAR(qGreen(edge), r.g, 12);
        EXPECT_NEAR(qBlue(edge), r.b, 12);
        // Not filled: inside the squares the background shows (the guides
        // run through the middle and down, not up and left).
        EXPECT_EQ(img.pixel(m + QPoint(-3, -3)), qRgb(64, 64, 64));
    }
}

// A selected pure red point whose target was moved to hue 0, chroma 50000,
// luminance 75000: the source level is the middle ellipse, the target level
// the ellipse (113, 152, 214, 40).
struct guides {
    cone_scene s;
    std::shared_ptr<kv::hcl_lut_cone_item> point = s.add(255, 0, 0, true);
    guides() { point->color_modified = rgb_of(0, 50000, 75000); }

    // Dark pixels across the target level's left end (113, 172), in screen
    // pixels.
    int dark_run_at_target_level() {
        const QImage img = s.render();
        const QPoint at = s.view->mapFromScene(QPointF(113, 172));
        int n = 0;
        for (int x = at.x() - 8; x <= at.x() + 8; ++x)
            if (brightness(img.pixel(x, at.y())) < 44) ++n;
        return n;
    }
};

TEST(ConePaint, GuidesOfASelectedPoint) {
    guides g;
    g.s.render();
    const QImage img = g.s.render();
    const auto at = [&](double x, double y) { return img.pixel(g.s.view->mapFromScene(QPointF(x, y))); };
    // Source level (grey) and target level (black), both round the centre.
    int grey_source_level = 0;
    for (int y = 170; y <= 173; ++y) grey_source_level = std::max(grey_source_level, brightness(at(5, y)));
    EXPECT_GT(grey_source_level, 80);
    EXPECT_GE(g.dark_run_at_target_level(), 1);
    // Influence circle of radius 65 round the source (220, 131).
    int circle = 0;
    for (int x = 153; x <= 156; ++x) circle = std::max(circle, brightness(at(x, 131)));
    EXPECT_GT(circle, 80);
    // White from the target down to its middle-level place and on to the
    // centre; the lines run along x = 220.
    int white_line = 0;
    for (int x = 218; x <= 221; ++x) white_line = std::max(white_line, brightness(at(x, 100)));
    EXPECT_GT(white_line, 150);
    // Nothing else: away from the guides the background shows.
    EXPECT_EQ(at(330, 60), qRgb(64, 64, 64));
    EXPECT_EQ(at(60, 300), qRgb(64, 64, 64));

    // Deselected, the guides go.
    g.s.scene.clearSelection();
    g.s.render();
    const QImage plain = g.s.render();
    EXPECT_EQ(plain.pixel(113, 172), qRgb(64, 64, 64));
    EXPECT_EQ(plain.pixel(220, 100), qRgb(64, 64, 64));
}

TEST(ConePaint, GuidesKeepTheirWidthOnScreenWhenZoomed) {
    guides g;
    const int at_1 = g.dark_run_at_target_level();
    g.s.view->setTransform(QTransform::fromScale(3, 3));
    g.s.view->centerOn(113, 172);
    const int at_3 = g.dark_run_at_target_level();
    EXPECT_GE(at_1, 1);
    EXPECT_LE(at_3, at_1 + 1) << "a pen of 1.5 scene units would cover 4.5 pixels at zoom 3";
}

TEST(ConePaint, ColourUnderTheMouseIsMarkedWhenTheHookSaysSo) {
    // A dark green: 75 pixels below its place on the middle level.
    const kv::pixel_argb hovered(255, 20, 120, 60);
    int h = 0, c = 0, l = 0;
    kv::rgb_to_hcl(hovered.r(), hovered.g(), hovered.b(), h, c, l);
    const kv::cone_projection p = kv::cone_project(h, c, l);
    // Brightest pixel round the vertical arm of the cross at the colour.
    const auto cross_arm = [&](const QImage& img) {
        int best = 0;
        for (int x = int(p.x) - 1; x <= int(p.x) + 1; ++x)
            best = std::max(best, brightness(img.pixel(x, int(p.y) - 3)));
        return best;
    };
    for (bool mark : {false, true}) {
        SCOPED_TRACE(mark ? "marked" : "default hooks");
        // Declared first: the scene's hook counts into it until the scene is gone.
        int hover_calls = 0;
        cone_scene s;
        if (mark) {
            s.cone->should_mark_color_under_mouse = [] { return true; };
            s.cone->get_hovering_color = [&] {
                ++hover_calls;
                return hovered;
            };
        }
        const QImage img = s.render();
        if (mark) {
            EXPECT_GT(cross_arm(img), 130);
            EXPECT_GE(hover_calls, 1);
            // The dotted line down to the middle level is black.
            int darkest = 255;
            ASSERT_GT(p.y, p.y0 + 40);
            for (int y = int(p.y0) + 6; y < int(p.y) - 8; ++y)
                darkest = std::min(darkest, brightness(img.pixel(int(p.x), y)));
            EXPECT_LT(darkest, 48);
        } else {
            EXPECT_EQ(cross_arm(img), 64);
        }
    }
}

// A point on the cone's visible surface sits on its own colour in the cone
// image: the points and the picture share one geometry.
TEST(ConePaint, PointsOnTheFrontSurfaceSitOnTheirColour) {
    cone_scene s(cone_test::cone_pixmap());
    const QImage image = cone_test::cone_pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(440, 338));
    struct level {
        int l, first_hue, last_hue;
    };
    // Full chroma for the luminance, front hues (cos h <= 0), away from the
    // silhouette where pixels are partly covered.
    const level levels[] = {{50000, 110000, 250000}, {62500, 100000, 260000}, {75000, 100000, 260000},
                            {87500, 100000, 260000}, {37500, 120000, 240000}, {25000, 130000, 230000},
                            {12500, 140000, 220000}};
    int checked = 0;
    for (const level& lv : levels) {
        const int c = 100000 - 2 * std::abs(lv.l - 50000);
        for (int h = lv.first_hue; h <= lv.last_hue; h += 10000) {
            int r = 0, g = 0, b = 0;
            kv::hcl_to_rgb_8(h, c, lv.l, r, g, b);
            auto point = s.add(r, g, b);
            s.render();
            const QRgb px = image.pixel(int(std::floor(point->pos().x())), int(std::floor(point->pos().y())));
            SCOPED_TRACE(testing::Message() << "h " << h << " l " << lv.l << " rgb " << r << "," << g << "," << b);
            EXPECT_EQ(qAlpha(px), 255);
            EXPECT_LE(std::abs(qRed(px) - r), 4);
            EXPECT_LE(std::abs(qGreen(px) - g), 4);
            EXPECT_LE(std::abs(qBlue(px) - b), 4);
            s.remove(point);
            ++checked;
        }
    }
    EXPECT_GT(checked, 80);
}

}  // namespace
