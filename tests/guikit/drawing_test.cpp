// Bitmaps, pixel access, nine-part tiling, offscreen drawing and text, checked
// pixel by pixel.
#include "kit_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace VSTGUI;
using namespace kit_test;

TEST(Bitmap, LoadsByNameFromTheBundleAndAMissingOneIsEmpty) {
    makeBundle();
    struct Case {
        const char* name;
        CCoord width, height;
    };
    // A name outside the resources folder, an unknown name and an empty one all give a 0 x 0
    // bitmap rather than a failure.
    for (const Case& c : std::vector<Case>{{"button.png", 20, 20},
                                           {"switch.png", 30, 30},
                                           {"missing.png", 0, 0},
                                           {"../Resources/button.png", 0, 0},
                                           {"", 0, 0}}) {
        auto bitmap = owned(new CBitmap(c.name));
        EXPECT_EQ(bitmap->getWidth(), c.width) << c.name;
        EXPECT_EQ(bitmap->getHeight(), c.height) << c.name;
    }
    // With no bundle path, even a name that loaded above comes back empty.
    setBundlePath("");
    EXPECT_EQ(owned(new CBitmap("button.png"))->getWidth(), 0);
}

TEST(Bitmap, ScaleFactorSetsTheSizeInPoints) {
    makeBundle();
    auto bitmap = owned(new CBitmap("icon.png"));
    bitmap->getPlatformBitmap()->setScaleFactor(2.0);
    // icon.png is 16 pixels wide, so at scale factor 2 its width in points is 16 / 2 = 8.
    EXPECT_EQ(bitmap->getWidth(), 8);
    EXPECT_EQ(bitmap->getPlatformBitmap()->getSize().x, 16);
}

TEST(PixelAccess, ReportsBgraRowsAndStaysInsideTheBitmap) {
    auto bitmap = owned(new CBitmap(3, 2));
    {
        auto access = owned(CBitmapPixelAccess::create(bitmap, true));
        ASSERT_TRUE(access);
        EXPECT_EQ(access->getPixelFormat(), PixelFormat::kBGRA);
        // Rows hold at least 3 pixels × 4 bytes = 12 bytes and may be padded beyond that.
        EXPECT_GE(access->getBytesPerRow(), 12u);
        ASSERT_TRUE(access->setPosition(2, 1));
        access->setColor(CColor(10, 20, 30, 255));
        EXPECT_FALSE(access->setPosition(3, 1));
        EXPECT_FALSE(access->setPosition(0, 2));
        // Positions are bound to x < 3 and y < 2; uint32_t(-1) is refused like any other x past
        // the end.
        EXPECT_FALSE(access->setPosition(uint32_t(-1), 0));
        EXPECT_EQ(access->getX(), 2u);  // a refused move leaves the position
        // Pixel (2, 1) starts one row in plus 2 × 4 = 8 bytes, and BGRA order puts the colour's
        // blue 30 first and its red 10 third.
        const uint8_t* p = access->getAddress() + access->getBytesPerRow() + 8;
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{30, 20, 10, 255}));
    }
    EXPECT_EQ(pixelAt(bitmap, 2, 1), CColor(10, 20, 30, 255));
    // Unpremultiplied access shows colour and alpha apart and writes back.
    {
        auto access = owned(CBitmapPixelAccess::create(bitmap, false));
        access->setPosition(0, 0);
        // Red and green may come back one off after this half-transparent write, so the checks
        // below allow a difference of 1.
        access->setColor(CColor(200, 100, 50, 128));
    }
    const CColor c = pixelAt(bitmap, 0, 0);
    EXPECT_EQ(c.alpha, 128);
    EXPECT_NEAR(c.red, 200, 1);
    EXPECT_NEAR(c.green, 100, 1);
    // An empty bitmap, here from a missing file, gives no pixel access.
    EXPECT_EQ(owned(CBitmapPixelAccess::create(owned(new CBitmap("nothing.png")))).get(), nullptr);
}

TEST(NinePartTiledBitmap, CornersStayUnscaledEdgesAndMiddleTile) {
    makeBundle();
    auto panel =
        owned(new CNinePartTiledBitmap(CResourceDescription("panel.png"), CNinePartTiledDescription(3, 3, 3, 3)));
    auto context = COffscreenContext::create(nullptr, 40, 20);
    context->beginDraw();
    panel->draw(context, CRect(0, 0, 40, 20));
    context->endDraw();
    CBitmap* out = context->getBitmap();
    struct Case {
        int x, y;
        CColor colour;
    };
    const CColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0), edge(64, 64, 64),
        middle(128, 128, 128);
    // Insets of 3 on every side of the 40 x 20 target leave corners at x 0..2 and 37..39 by y 0..2
    // and 17..19, edges between them and a middle of x 3..36 by y 3..16; the cases probe both ends
    // of each corner, each edge and the middle's far points.
    for (const Case& c : std::vector<Case>{{0, 0, red},
                                           {2, 2, red},
                                           {37, 0, green},
                                           {39, 2, green},
                                           {0, 17, blue},
                                           {2, 19, blue},
                                           {37, 17, yellow},
                                           {39, 19, yellow},
                                           {20, 0, edge},
                                           {20, 19, edge},
                                           {0, 10, edge},
                                           {39, 10, edge},
                                           {3, 3, middle},
                                           {20, 10, middle},
                                           {36, 16, middle}})
        EXPECT_EQ(pixelAt(out, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(Offscreen, TooSmallGivesNoneAndViewsRenderAtTheirSize) {
    // A width under one pixel or a height of 0 gives no context.
    EXPECT_FALSE(COffscreenContext::create(nullptr, 0.5, 100));
    EXPECT_FALSE(COffscreenContext::create(nullptr, 100, 0));
    auto container = owned(new CViewContainer(CRect(50, 50, 90, 70)));
    container->setBackgroundColor(CColor(0, 0, 255));
    auto* child = new CViewContainer(CRect(10, 5, 20, 15));
    child->setBackgroundColor(CColor(255, 0, 0));
    container->addView(child);
    // The container, placed at (50, 50), renders from its own origin into a 40 x 20 image, with
    // the child at 10..20 by 5..15 inside it.
    auto image = renderView(container);
    EXPECT_EQ(image->getWidth(), 40);
    EXPECT_EQ(pixelAt(image, 0, 0), CColor(0, 0, 255));
    EXPECT_EQ(pixelAt(image, 10, 5), CColor(255, 0, 0));
    EXPECT_EQ(pixelAt(image, 19, 14), CColor(255, 0, 0));
    // Pixel 19 is the child's last column and 20 already the container's ground.
    EXPECT_EQ(pixelAt(image, 20, 14), CColor(0, 0, 255));
    auto doubled = renderView(container, 2.0);
    EXPECT_EQ(doubled->getPlatformBitmap()->getSize().x, 80);
    // At scale 2 the image is 80 pixels wide, and pixel (39, 29) is point (19.5, 14.5), still in
    // the child.
    EXPECT_EQ(pixelAt(doubled, 39, 29), CColor(255, 0, 0));
}

TEST(DrawContext, AliasedRectanglesCoverWholePixelsAndOutlinesLieInside) {
    auto context = COffscreenContext::create(nullptr, 10, 10);
    context->setDrawMode(kAliasing);
    context->setFillColor(CColor(0, 0, 0));
    context->setFrameColor(CColor(255, 255, 255));
    // In aliasing mode the 1-wide outline covers pixels 2 and 7, inside the rectangle 2..8, and
    // the fill covers the pixels between; pixels 1 and 8 stay untouched.
    context->drawRect(CRect(2, 2, 8, 8), kDrawFilledAndStroked);
    CBitmap* out = context->getBitmap();
    EXPECT_EQ(pixelAt(out, 2, 2), CColor(255, 255, 255));
    EXPECT_EQ(pixelAt(out, 7, 7), CColor(255, 255, 255));
    EXPECT_EQ(pixelAt(out, 3, 3), CColor(0, 0, 0));
    EXPECT_EQ(pixelAt(out, 8, 8).alpha, 0);
    EXPECT_EQ(pixelAt(out, 1, 1).alpha, 0);
}

TEST(DrawContext, TextIsDrawnWithTheFreeSansFont) {
    ASSERT_TRUE(std::filesystem::exists(fontFilePath(*kNormalFont))) << fontFilePath(*kNormalFont);
    CFontDesc bold("Arial", 12, kBoldFace);
    // A bold request for Arial resolves to the FreeSans bold file.
    EXPECT_NE(fontFilePath(bold).find("FreeSansBold.ttf"), std::string::npos);
    auto context = COffscreenContext::create(nullptr, 60, 20);
    context->setFontColor(CColor(255, 255, 255));
    context->setFont(kNormalFont);
    const CCoord narrow = context->getStringWidth("ii");
    const CCoord wide = context->getStringWidth("WW");
    EXPECT_GT(wide, narrow);
    context->drawString("Hg", CRect(0, 0, 60, 20), kLeftText);
    int lit = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) lit += pixelAt(context->getBitmap(), x, y).alpha > 128;
    // More than 20 pixels above half alpha shows that the glyphs of "Hg" were really drawn.
    EXPECT_GT(lit, 20);
}

TEST(GraphicsPath, ArcsJoinIntoAClosedRoundedSquare) {
    auto context = COffscreenContext::create(nullptr, 20, 20);
    auto path = owned(context->createGraphicsPath());
    // A 16 x 16 square at (2, 2) with corners of radius 3, as arcs of 6 x 6 squares.
    path->beginSubpath(CPoint(15, 2));
    // Each arc sits in a corner's 6 x 6 box, giving a radius of 3, and the lines joining one arc's
    // end to the next arc's start form the straight edges.
    path->addArc(CRect(12, 2, 18, 8), 270, 360, true);
    path->addArc(CRect(12, 12, 18, 18), 0, 90, true);
    path->addArc(CRect(2, 12, 8, 18), 90, 180, true);
    path->addArc(CRect(2, 2, 8, 8), 180, 270, true);
    path->closeSubpath();
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    context->setFillColor(CColor(0, 255, 0));
    context->drawGraphicsPath(path, CDrawContext::kPathFilled);
    CBitmap* out = context->getBitmap();
    EXPECT_EQ(pixelAt(out, 10, 10), CColor(0, 255, 0));
    EXPECT_EQ(pixelAt(out, 10, 2).alpha, 255);  // straight top edge
    // (2, 2) is the square's corner point, cut away by the arc of radius 3 around (5, 5).
    EXPECT_LT(pixelAt(out, 2, 2).alpha, 80);    // rounded corner left out
    EXPECT_EQ(pixelAt(out, 1, 10).alpha, 0);
}

// Bitmaps of one file share its decoding but not their pixels, and a file
// written anew is read anew.
TEST(Bitmap, BitmapsOfOneFileHavePixelsOfTheirOwnAndFollowTheFile) {
    const std::string bundle = makeBundle();
    // Writes a w x h image of one colour as solid.png into the bundle's resources, replacing any
    // earlier file.
    const auto writeSolid = [&](int w, int h, const CColor& c) {
        auto image = owned(new CBitmap(w, h));
        auto* access = CBitmapPixelAccess::create(image, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                access->setPosition(uint32_t(x), uint32_t(y));
                access->setColor(c);
            }
        access->forget();
        ASSERT_TRUE(image->getPlatformBitmap()->writePNG(bundle + "/Contents/Resources/solid.png"));
    };
    writeSolid(4, 4, CColor(200, 10, 10, 255));
    auto first = owned(new CBitmap("solid.png"));
    auto second = owned(new CBitmap("solid.png"));
    auto* access = CBitmapPixelAccess::create(first, true);
    access->setPosition(1, 1);
    access->setColor(CColor(0, 0, 255, 255));
    access->forget();
    EXPECT_EQ(pixelAt(first, 1, 1), CColor(0, 0, 255, 255));
    // Drawing into the first bitmap changes neither the second nor a bitmap loaded afterwards.
    EXPECT_EQ(pixelAt(second, 1, 1), CColor(200, 10, 10, 255));
    EXPECT_EQ(pixelAt(owned(new CBitmap("solid.png")), 1, 1), CColor(200, 10, 10, 255));

    writeSolid(5, 3, CColor(10, 200, 10, 255));
    auto rewritten = owned(new CBitmap("solid.png"));
    // The rewritten file, now 5 x 3 and green, is what a new load shows, not the earlier 4 x 4
    // decoding.
    EXPECT_EQ(rewritten->getWidth(), 5);
    EXPECT_EQ(pixelAt(rewritten, 1, 1), CColor(10, 200, 10, 255));
    std::filesystem::remove(bundle + "/Contents/Resources/solid.png");
    EXPECT_EQ(owned(new CBitmap("solid.png"))->getWidth(), 0);
}

namespace {

// A frame-sized picture of fine detail (every pixel differs from its
// neighbours), opaque as the preview's frames are.
SharedPointer<CBitmap> detailedPicture(int width, int height) {
    auto bitmap = owned(new CBitmap(width, height));
    auto access = owned(CBitmapPixelAccess::create(bitmap, true));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            access->setPosition(uint32_t(x), uint32_t(y));
            // Channels wrap through uint8_t: at (10, 4) red is 70 + 12 = 82, green is 40 >> 3 = 5
            // and blue is 10 ^ 4 = 14.
            access->setColor(CColor(uint8_t(x * 7 + y * 3), uint8_t((x * y) >> 3), uint8_t(x ^ y), 255));
        }
    return bitmap;
}

struct Placement {
    double contextScale;  // device pixels per point
    CPoint shift;         // translation of the context, points
    CRect dest;           // where the picture goes
    double bitmapScale;   // pixels per point of the picture
    CRect clip;           // the redrawn region
};

// Draws the picture over a grey ground and answers the pixels (0xAARRGGBB).
std::vector<uint32_t> drawPlaced(CBitmap* picture, const Placement& p, int width, int height) {
    auto target = owned(new CBitmap(width, height));
    cairo_surface_t* surface = target->getPlatformBitmap()->surface();
    auto context = owned(new CDrawContext(surface, p.contextScale));
    context->setFillColor(CColor(40, 40, 40, 255));
    context->drawRect(CRect(0, 0, width, height), kDrawFilled);
    // This sets the scale on the picture itself, so it lasts past this call and each draw sets it
    // again.
    picture->getPlatformBitmap()->setScaleFactor(p.bitmapScale);
    {
        // The translation lasts to the end of this block, and the saved state confines the clip to
        // the picture's draw.
        CDrawContext::Transform t(*context, CGraphicsTransform().translate(p.shift));
        context->saveGlobalState();
        context->setClipRect(p.clip);
        picture->draw(context, p.dest);
        context->restoreGlobalState();
    }
    context->endDraw();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    auto access = owned(CBitmapPixelAccess::create(target, true));
    // Each row copies only width × 4 bytes, skipping any padding up to getBytesPerRow.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(width)], access->getAddress() + size_t(y) * access->getBytesPerRow(),
                    size_t(width) * 4);
    return pixels;
}

// Pixels that differ, and the largest difference of a channel.
std::pair<int, int> compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0, most = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        ++count;
        // Each of the 4 bytes is compared on its own: 0xFF102030 against 0xFF10202A counts one
        // pixel and a difference of 6.
        for (int shift = 0; shift < 32; shift += 8)
            most = std::max(most, std::abs(int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255)));
    }
    return {count, most};
}

}  // namespace

TEST(ScaledCopy, RedrawsShowExactlyWhatFilteringAnewShows) {
    // Each placement draws three times: without a kept copy, then with one, where the first draw
    // makes the copy and the second reuses it.
    auto picture = detailedPicture(640, 360);
    const int width = 420, height = 260;
    // The destinations match the picture's size at its scale, 640 / 1.7 ≈ 376.5 points wide in the
    // first, so only the scales and fractional placement decide the filtering.
    const std::vector<Placement> placements = {
        // The preview's case: a centred fit at a fraction of a pixel.
        {1.0, CPoint(0, 0), CRect(10.25, 20.5, 10.25 + 640 / 1.7, 20.5 + 360 / 1.7), 1.7, CRect(0, 0, 420, 260)},
        // Scrolled by whole and by part pixels, on a zoomed window.
        {1.5, CPoint(-3, 7.25), CRect(-4.5, 2, -4.5 + 640 / 2.5, 2 + 360 / 2.5), 2.5, CRect(0, 0, 280, 173)},
        // Enlarged, as the preview at a zoom above 1, and redrawn in part.
        {1.0, CPoint(5, 5), CRect(0.5, 0.5, 0.5 + 640 * 1.3, 0.5 + 360 * 1.3), 1 / 1.3, CRect(30, 40, 200, 150)},
    };
    int differing = 0, worst = 0;
    for (const Placement& p : placements) {
        picture->getPlatformBitmap()->setKeepsScaledCopy(false);
        const std::vector<uint32_t> direct = drawPlaced(picture, p, width, height);
        picture->getPlatformBitmap()->setKeepsScaledCopy(true);
        const std::vector<uint32_t> made = drawPlaced(picture, p, width, height);
        const std::vector<uint32_t> copied = drawPlaced(picture, p, width, height);
        const auto [count, most] = compare(direct, made);
        differing += count;
        worst = std::max(worst, most);
        EXPECT_EQ(made, copied) << "the second draw copies what the first made";
    }
    // Any pixel at all that differs from filtering anew fails the test, and worst tells by how
    // much.
    EXPECT_EQ(differing, 0) << "by up to " << worst;
}

TEST(ScaledCopy, NewPixelsAndNewPlacesAreFilteredAnew) {
    auto picture = detailedPicture(64, 48);
    picture->getPlatformBitmap()->setKeepsScaledCopy(true);
    // The picture's 64 x 48 pixels at scale 2 fill 32 x 24 points from (2.5, 3.5), so pixel (20,
    // 15) of the 40 x 30 target lies inside.
    const Placement here{1.0, CPoint(0, 0), CRect(2.5, 3.5, 2.5 + 32, 3.5 + 24), 2.0, CRect(0, 0, 40, 30)};
    const std::vector<uint32_t> before = drawPlaced(picture, here, 40, 30);
    {
        auto access = owned(CBitmapPixelAccess::create(picture, true));
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                access->setPosition(x, y);
                access->setColor(CColor(200, 10, 10, 255));
            }
    }
    const std::vector<uint32_t> after = drawPlaced(picture, here, 40, 30);
    // 0xFFC80A0A is the colour written, opaque 200, 10, 10, in the AARRGGBB order drawPlaced
    // answers.
    EXPECT_EQ(after[size_t(15) * 40 + 20], 0xFFC80A0Au) << "the new pixels show, not the kept copy";
    // A place a third of a pixel over is a place of its own.
    Placement moved = here;
    // A shift of a third of a point must be filtered afresh, not taken from the copy made at the
    // old place.
    moved.dest.offset(1.0 / 3, 0);
    picture->getPlatformBitmap()->setKeepsScaledCopy(false);
    const std::vector<uint32_t> direct = drawPlaced(picture, moved, 40, 30);
    picture->getPlatformBitmap()->setKeepsScaledCopy(true);
    // The kept-copy draw at the new place matches drawing without a copy exactly.
    EXPECT_EQ(direct, drawPlaced(picture, moved, 40, 30));
    EXPECT_NE(before, after);
}
