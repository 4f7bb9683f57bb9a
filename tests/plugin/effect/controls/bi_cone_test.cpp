// The double cone: projection of colours, markers and the selected point's
// drawing on rendered pixels, and point selection by clicks through a
// headless frame.
#include "controls/bi_cone.h"
#include "controls_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VSTGUI;
using kit_test::press;
using kit_test::release;
using kv1::CBiCone;

namespace {

constexpr double ox = 10, oy = 10;

struct ConeFixture : ::testing::Test {
    ConeFixture() {
        controls_test::useBuiltBundle();
        // Drawn without its image, on black, so the drawing alone shows.
        cone = new CBiCone(CRect(ox, oy, ox + 440, oy + 338), &listener, 0, nullptr);
        frame->setBackgroundColor(CColor(0, 0, 0, 255));
        frame->addView(cone);
    }
    void setPoint(int i, CColor source, CColor target, bool enabled = true, bool masked = false) {
        cone->inUse[i] = true;
        cone->enabled[i] = enabled;
        cone->masked[i] = masked;
        cone->sourceRed[i] = source.red;
        cone->sourceGreen[i] = source.green;
        cone->sourceBlue[i] = source.blue;
        cone->targetRed[i] = target.red;
        cone->targetGreen[i] = target.green;
        cone->targetBlue[i] = target.blue;
    }
    CPoint projected(CColor c) {
        CPoint p, foot;
        CBiCone::project(c.red, c.green, c.blue, CPoint(ox, oy), p, foot);
        return p;
    }
    SharedPointer<CBitmap> draw() {
        cone->setDirty(true);
        return renderView(frame.frame);
    }

    kit_test::RecordingListener listener;
    kit_test::OffscreenFrame frame{CRect(0, 0, 460, 360)};
    CBiCone* cone;
};

TEST(BiConeGeometry, ProjectionAndRadiusCircle) {
    struct Case {
        CColor colour;
        double x, y, footY;
    };
    const Case cases[] = {
        {CColor(255, 255, 255), 220, 7, 172},       // white: 165 above the equator, on the axis
        {CColor(0, 0, 0), 220, 337, 172},           // black: 165 below
        {CColor(128, 128, 128), 220, 171.35, 172},  // a grey: foot on the axis centre
        {CColor(255, 0, 0), 220, 131, 131},         // hue 0 (a full turn): far side of the equator
        {CColor(0, 255, 0), 220 + 215 * std::sin(2.0943951023931953), 172 + 20.5, 172 + 20.5},
    };
    for (const Case& c : cases) {
        CPoint p, foot;
        CBiCone::project(c.colour.red, c.colour.green, c.colour.blue, CPoint(0, 0), p, foot);
        EXPECT_NEAR(p.x, c.x, 0.01) << int(c.colour.red) << "," << int(c.colour.green);
        EXPECT_NEAR(p.y, c.y, 0.7) << int(c.colour.red) << "," << int(c.colour.green);
        EXPECT_NEAR(foot.y, c.footY, 0.01) << int(c.colour.red) << "," << int(c.colour.green);
        EXPECT_EQ(foot.x, p.x);
    }
    // Radius parameter 73 (normalised 72 / 255) and 256 (normalised 1).
    EXPECT_NEAR(CBiCone::radiusCirclePixels(72.0 / 255.0), 63.63, 0.01);
    EXPECT_NEAR(CBiCone::radiusCirclePixels(1.0), 782.52, 0.01);
}

TEST_F(ConeFixture, MarkersShowTheSourceColourAtTheTarget) {
    setPoint(0, CColor(200, 40, 30), CColor(30, 90, 200));
    setPoint(1, CColor(250, 220, 60), CColor(250, 220, 60), false);
    setPoint(2, CColor(60, 180, 70), CColor(120, 120, 120), true, true);
    auto bitmap = draw();
    const CPoint t0 = projected(CColor(30, 90, 200));
    EXPECT_EQ(kit_test::pixelAt(bitmap, int(t0.x), int(t0.y)), CColor(200, 40, 30, 255));
    EXPECT_EQ(cone->markerCentre[0], t0);
    // A masked point: magenta ring inside its black outline.
    const CPoint t2 = projected(CColor(120, 120, 120));
    const CColor ring = kit_test::pixelAt(bitmap, int(t2.x), int(t2.y - 5));
    EXPECT_GT(ring.red, 150);
    EXPECT_LT(ring.green, 90);
    EXPECT_GT(ring.blue, 150);
    // A disabled point: the red cross over its disc.
    const CPoint t1 = projected(CColor(250, 220, 60));
    const CColor cross = kit_test::pixelAt(bitmap, int(t1.x - 4), int(t1.y - 3));
    EXPECT_GT(cross.red, 200);
    EXPECT_LT(cross.green, 120);
}

TEST_F(ConeFixture, SelectedPointDrawsRadiusCircleAndGuides) {
    // A source of luminance 50 % at the far side: its cross-section is the
    // whole equator.
    setPoint(3, CColor(255, 0, 0), CColor(0, 0, 255));
    cone->selectedPoint = 3;
    cone->selectedRadius = 72.0 / 255.0;
    auto bitmap = draw();
    const CPoint s = projected(CColor(255, 0, 0));
    // The grey circle of 63.6 pixels around the source, not inside it.
    // (Upwards, where no other line runs.)
    int brightest = 0;
    for (int dy = 62; dy <= 65; ++dy)
        brightest = std::max<int>(brightest, kit_test::pixelAt(bitmap, int(s.x), int(s.y) - dy).red);
    EXPECT_GT(brightest, 60);
    EXPECT_EQ(kit_test::pixelAt(bitmap, int(s.x), int(s.y) - 50), CColor(0, 0, 0, 255));
    EXPECT_EQ(kit_test::pixelAt(bitmap, int(s.x), int(s.y) - 70), CColor(0, 0, 0, 255));
    // The source's cross-section: the equator's ends, 215 from the axis.
    int rim = 0;
    for (int dx = -1; dx <= 0; ++dx)
        for (int dy = -1; dy <= 0; ++dy)
            rim += kit_test::pixelAt(bitmap, int(ox + 220 - 215) + dx, int(oy + 172) + dy).red;
    EXPECT_GT(rim, 60);
    EXPECT_EQ(kit_test::pixelAt(bitmap, int(ox + 220 - 215) - 3, int(oy + 172)), CColor(0, 0, 0, 255));
    // The selected, enabled, unmasked marker has a white ring.
    const CPoint t = projected(CColor(0, 0, 255));
    const CColor white = kit_test::pixelAt(bitmap, int(t.x), int(t.y - 5));
    EXPECT_GT(white.red, 180);
    EXPECT_GT(white.green, 180);

    // Not in use: nothing of the selection, no marker.
    cone->inUse[3] = false;
    bitmap = draw();
    for (int x = 0; x < 460; x += 3)
        for (int y = 0; y < 360; y += 3)
            ASSERT_EQ(kit_test::pixelAt(bitmap, x, y), CColor(0, 0, 0, 255)) << x << "," << y;
}

TEST_F(ConeFixture, ClicksSelectTheLowerIndexAndEmptySpaceDeselects) {
    // Points 1 and 4 overlap: both targets the same colour.
    setPoint(1, CColor(10, 200, 10), CColor(200, 100, 50));
    setPoint(4, CColor(10, 10, 200), CColor(200, 100, 50));
    setPoint(2, CColor(10, 10, 10), CColor(50, 100, 200));
    cone->selectedPoint = 4;
    draw();
    const CPoint shared = projected(CColor(200, 100, 50));
    struct Step {
        CPoint where;
        int32_t buttons;
        int32_t selected;
        CMouseEventResult result;
        size_t events;
    };
    const Step steps[] = {
        {shared, kLButton, 1, kMouseEventHandled, 3},  // lower index wins over the drawn-on-top one
        {shared, kLButton, 1, kMouseEventHandled, 0},  // already selected: nothing
        {shared + CPoint(5.9, -6), kLButton, 1, kMouseEventHandled, 0},
        {shared + CPoint(6, 0), kLButton, -1, kMouseEventHandled, 3},  // right edge is outside
        {shared, kRButton, -1, kMouseEventNotImplemented, 0},          // no left button
        {CPoint(30, 30), kLButton, -1, kMouseEventHandled, 0},         // empty, nothing selected
        {projected(CColor(50, 100, 200)), kLButton, 2, kMouseEventHandled, 3},
        {CPoint(30, 30), kLButton, -1, kMouseEventHandled, 3},
    };
    int n = 0;
    for (const Step& s : steps) {
        listener.clear();
        CPoint p = s.where;
        EXPECT_EQ(cone->onMouseDown(p, s.buttons), s.result) << "step " << n;
        EXPECT_EQ(cone->selectedPoint, s.selected) << "step " << n;
        EXPECT_EQ(listener.events.size(), s.events) << "step " << n;
        ++n;
    }
    // Through the frame, too.
    press(frame.frame, shared.x, shared.y);
    release(frame.frame, shared.x, shared.y);
    EXPECT_EQ(cone->selectedPoint, 1);
}

TEST_F(ConeFixture, HitsUseTheLastDrawnPlaces) {
    setPoint(0, CColor(200, 40, 30), CColor(30, 90, 200));
    // Never drawn: the marker is taken to be at (0, 0).
    CPoint origin(0, 0);
    cone->onMouseDown(origin, kLButton);
    EXPECT_EQ(cone->selectedPoint, 0);
    cone->selectedPoint = -1;
    draw();
    CPoint there = projected(CColor(30, 90, 200));
    cone->targetRed[0] = 255;  // moved, but not drawn again
    cone->onMouseDown(there, kLButton);
    EXPECT_EQ(cone->selectedPoint, 0);
}

TEST_F(ConeFixture, NoPointInUseDrawsOnlyTheImage) {
    auto image = owned(new CBitmap(CResourceDescription("cone.png")));
    auto withImage = owned(new CBiCone(CRect(0, 0, 440, 338), nullptr, 0, image));
    auto drawn = renderView(withImage);
    auto plainView = owned(new CView(CRect(0, 0, 440, 338)));
    plainView->setBackground(image);
    auto plain = renderView(plainView);
    for (int x = 0; x < 440; x += 7)
        for (int y = 0; y < 338; y += 7)
            ASSERT_EQ(kit_test::pixelAt(drawn, x, y), kit_test::pixelAt(plain, x, y)) << x << "," << y;
}

TEST_F(ConeFixture, SheetOfTheConeWithSelectedMaskedAndDisabledPoints) {
    auto image = owned(new CBitmap(CResourceDescription("cone.png")));
    controls_test::Sheet sheet(916, 362);
    for (int variant = 0; variant < 2; ++variant) {
        auto* c = new CBiCone(CRect(0, 0, image->getWidth(), image->getHeight()), nullptr, 0, image);
        const CColor sources[6] = {CColor(220, 60, 40), CColor(240, 200, 60),  CColor(60, 170, 80),
                                   CColor(70, 90, 220), CColor(180, 180, 180), CColor(150, 60, 170)};
        const CColor targets[6] = {CColor(200, 90, 40),  CColor(230, 230, 90),  CColor(40, 140, 140),
                                   CColor(110, 70, 200), CColor(200, 170, 150), CColor(220, 80, 120)};
        for (int i = 0; i < 6; ++i) {
            c->inUse[i] = true;
            c->enabled[i] = i != 2 && i != 5;
            c->masked[i] = i == 1 || i == 5;
            c->sourceRed[i] = sources[i].red;
            c->sourceGreen[i] = sources[i].green;
            c->sourceBlue[i] = sources[i].blue;
            c->targetRed[i] = targets[i].red;
            c->targetGreen[i] = targets[i].green;
            c->targetBlue[i] = targets[i].blue;
        }
        c->selectedPoint = variant == 0 ? 0 : 5;
        c->selectedRadius = variant == 0 ? 40.0 / 255.0 : 20.0 / 255.0;
        sheet.add(c);
    }
    EXPECT_TRUE(sheet.write("cone"));
}

}  // namespace
