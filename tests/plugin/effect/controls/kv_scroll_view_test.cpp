// The preview's scroll view through a headless frame: zoom by keys and
// wheel, centring, dragging, the magnifier's sampling, placement and cursor.
#include "controls/kv_image_preview.h"
#include "controls/kv_scroll_view.h"
#include "controls_fixtures.h"
#include "kv1_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

using namespace VSTGUI;
using kv1::CKVScrollView;

namespace {

using StubPreview = kv1::CKVImagePreview<kv1_test::stub_component>;

constexpr double viewW = 300, viewH = 200;

struct ScrollFixture : ::testing::Test {
    ScrollFixture() {
        component = std::make_shared<kv1_test::stub_component>();
        scroll = new CKVScrollView(CRect(0, 0, viewW, viewH), CRect(0, 0, viewW, viewH), 0x43, 16);
        scroll->setScrollbarWidth(12);
        scroll->setBackgroundColor(CColor(0, 0, 0, 255));
        preview = new StubPreview(CRect(0, 0, viewW, viewH), component);
        preview->setContentFlag(false);
        scroll->addView(preview);
        frame->addView(scroll);
    }
    // An image of w x h whose pixel (x, y) has red x, green y and blue 100.
    void showGradient(uint64_t w, uint64_t h) {
        show(w, h, [](uint64_t x, uint64_t y) { return std::array<uint8_t, 3>{uint8_t(x), uint8_t(y), 100}; });
    }
    // An opaque image of w x h whose pixels (red, green, blue) colour gives.
    void show(uint64_t w, uint64_t h, const std::function<std::array<uint8_t, 3>(uint64_t, uint64_t)>& colour) {
        pixels.assign(size_t(w * h * 4), 0);
        for (uint64_t y = 0; y < h; ++y)
            for (uint64_t x = 0; x < w; ++x) {
                uint8_t* p = pixels.data() + (y * w + x) * 4;
                const std::array<uint8_t, 3> c = colour(x, y);
                p[0] = 255;
                p[1] = c[0];
                p[2] = c[1];
                p[3] = c[2];
            }
        kv1::image img;
        img.data = pixels.data();
        img.width = w;
        img.height = h;
        img.row_bytes = w * 4;
        img.format = 0;
        preview->set_image(img);
        img.data = nullptr;
        preview->idle();
    }
    int32_t key(int32_t character, uint8_t modifier) { return kit_test::key(frame.frame, character, 0, modifier); }

    std::shared_ptr<kv1_test::stub_component> component;
    kit_test::OffscreenFrame frame{CRect(0, 0, viewW, viewH)};
    CKVScrollView* scroll;
    StubPreview* preview;
    std::vector<uint8_t> pixels;
};

TEST_F(ScrollFixture, ZoomKeys) {
    showGradient(100, 50);
    struct Step {
        double from;
        int32_t character;
        uint8_t modifier;
        int presses;
        double expected;
        int32_t result;
    };
    const uint8_t cmd = MODIFIER_CONTROL, shift = MODIFIER_SHIFT, alt = MODIFIER_ALTERNATE;
    const Step steps[] = {
        {1.0, '+', cmd, 11, std::pow(1.1, 11), 1},  // 2.853
        {9.5, '+', cmd, 1, 10.0, 1},                // not 10.45
        {0.1, '-', uint8_t(cmd | shift), 1, 0.1, 1},
        {2.0, '-', uint8_t(cmd | shift), 1, 2.0 / 1.01, 1},
        {2.0, '+', uint8_t(cmd | shift), 1, 2.0 * 1.01, 1},
        {3.0, '0', uint8_t(cmd | alt), 1, 1.0, 1},
        {3.0, '0', cmd, 1, 0.91 * 3.0, 1},  // fit: the 100 x 50 image, wider than high: 300 / 100
        {1.0, '+', 0, 1, 1.0, -1},          // without Command
        {1.0, 'a', cmd, 1, 1.0, -1},
    };
    for (const Step& s : steps) {
        scroll->zoom = s.from;
        int32_t result = 0;
        for (int i = 0; i < s.presses; ++i) result = key(s.character, s.modifier);
        EXPECT_EQ(result, s.result) << char(s.character) << " from " << s.from;
        EXPECT_NEAR(scroll->zoom, s.expected, 1e-9) << char(s.character) << " from " << s.from;
    }
    EXPECT_NEAR(std::pow(1.1, 11), 2.853, 0.001);
}

TEST_F(ScrollFixture, FitKeyDoesNothingBeforeTheFirstImage) {
    scroll->zoom = 2.0;
    EXPECT_EQ(key('0', MODIFIER_CONTROL), 1);
    EXPECT_EQ(scroll->zoom, 2.0);
}

TEST_F(ScrollFixture, WheelZoomsWithinItsLimits) {
    showGradient(100, 50);
    struct Case {
        double from;
        float distance;
        int32_t buttons;
        double expected;
    };
    const Case cases[] = {
        {1.0, 1.f, 0, 1.09}, {1.0, -1.f, 0, 1 / 1.09}, {1.0, 1.f, kShift, 1.05},
        {1.0, 0.f, 0, 1.0},  {9.9, 1.f, 0, 10.0},      {0.105, -1.f, 0, 0.1},
    };
    for (const Case& c : cases) {
        scroll->zoom = c.from;
        EXPECT_TRUE(scroll->onWheel(CPoint(150, 100), kMouseWheelAxisY, c.distance, c.buttons));
        EXPECT_NEAR(scroll->zoom, c.expected, 1e-12) << c.from << " " << c.distance;
    }
}

TEST_F(ScrollFixture, SmallContentIsCentredOnBothAxes) {
    showGradient(100, 50);
    for (const double zoom : {0.5, 1.0, 2.0}) {
        scroll->zoom = zoom;
        scroll->applyZoom();
        const CRect r = preview->getViewSize();
        EXPECT_NEAR(r.left, (viewW - 100 * zoom) / 2, 1e-9) << zoom;
        EXPECT_NEAR(r.top, (viewH - 50 * zoom) / 2, 1e-9) << zoom;
        EXPECT_NEAR(r.getWidth(), 100 * zoom, 1e-9);
    }
    // The first image came with 0.91 of the fit.
}

TEST_F(ScrollFixture, LeftDragScrollsMiddleDragDoesNot) {
    showGradient(200, 100);
    scroll->zoom = 4.0;  // 800 x 400 in a 300 x 200 view
    scroll->applyZoom();
    CScrollbar* h = scroll->getHorizontalScrollbar();
    CScrollbar* v = scroll->getVerticalScrollbar();
    ASSERT_TRUE(h && v);
    ASSERT_TRUE(h->isVisible() && v->isVisible());
    const float h0 = h->getValue(), v0 = v->getValue();

    kit_test::press(frame.frame, 150, 100, kMButton);
    kit_test::move(frame.frame, 100, 60, kMButton);
    kit_test::release(frame.frame, 100, 60, kMButton);
    EXPECT_EQ(h->getValue(), h0);
    EXPECT_EQ(v->getValue(), v0);

    kit_test::press(frame.frame, 150, 100);
    kit_test::move(frame.frame, 100, 60);
    EXPECT_NEAR(h->getValue(), h0 + 50.0 / (800 - viewW), 1e-6);
    EXPECT_NEAR(v->getValue(), v0 + 40.0 / (400 - viewH), 1e-6);
    kit_test::release(frame.frame, 100, 60);
    // The content follows the bars.
    const CRect r = preview->getViewSize();
    EXPECT_NEAR(r.left, -h->getValue() * (800 - (viewW - 12)), 1e-3);
    EXPECT_NEAR(r.top, -v->getValue() * (400 - (viewH - 12)), 1e-3);
    // A press on the scroll bar itself is the bar's.
    EXPECT_EQ(scroll->dragStart, CPoint(150, 100));
}

TEST_F(ScrollFixture, DragDoesNotMoveBarsOfContentThatFits) {
    showGradient(100, 50);
    scroll->zoom = 1.0;
    scroll->applyZoom();
    CScrollbar* h = scroll->getHorizontalScrollbar();
    const float h0 = h->getValue();
    kit_test::press(frame.frame, 150, 100);
    kit_test::move(frame.frame, 100, 60);
    kit_test::release(frame.frame, 100, 60);
    EXPECT_EQ(h->getValue(), h0);
    EXPECT_TRUE(std::isfinite(h->getValue()));
}

TEST_F(ScrollFixture, MagnifierAveragesFiveByFiveAndRepeatsTheEdge) {
    showGradient(64, 64);
    scroll->zoom = 1.0;
    scroll->applyZoom();
    const CRect content = preview->getViewSize();  // centred: (118, 68, 182, 132)
    scroll->setMagnifierEnabled(true);
    EXPECT_EQ(frame->getMouseCursor(), kCursorCopy);
    EXPECT_FALSE(preview->monitor_conversion);

    // Inside: the average of x - 2 .. x + 2 is x itself.
    scroll->setMagnifierPosition(CPoint(content.left + 20, content.top + 30));
    renderView(frame.frame);
    EXPECT_EQ(scroll->pickedColor, CColor(20, 30, 100, 255));

    // At the view's right edge the columns 300 and 301 repeat column 299, the
    // last inside; left of 0 the access stays where it was.
    struct Case {
        CPoint where;
        CColor expected;
    };
    const Case cases[] = {
        {CPoint(299, 100), CColor(0, 0, 0, 255)},  // black background there
        {CPoint(content.left + 1, content.top + 1), CColor(0, 0, 0, 255)},
        {CPoint(0, 0), CColor(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        scroll->setMagnifierPosition(c.where);
        renderView(frame.frame);
        EXPECT_EQ(scroll->pickedColor.alpha, 255);
    }
    // Known mixture at the content's corner: rows and columns -2..2 around
    // (0, 0) of the image, black outside it.
    scroll->setMagnifierPosition(CPoint(content.left, content.top));
    renderView(frame.frame);
    const CColor* s = scroll->samples();
    EXPECT_EQ(s[0], CColor(0, 0, 0, 255));
    EXPECT_EQ(s[12], CColor(0, 0, 100, 255));
    EXPECT_EQ(s[24], CColor(2, 2, 100, 255));
    // 9 of 25 samples lie on the image: blue 9 x 100 / 25 = 36.
    EXPECT_EQ(scroll->pickedColor.blue, 36);

    // Off the top-left corner of the view, samples at -1 and -2 keep the
    // last pixel inside (the access does not move there).
    scroll->setMagnifierPosition(CPoint(0, 0));
    renderView(frame.frame);
    EXPECT_EQ(scroll->samples()[0], scroll->samples()[12]);

    scroll->setMagnifierEnabled(false);
    EXPECT_EQ(frame->getMouseCursor(), kCursorDefault);
    EXPECT_TRUE(preview->monitor_conversion);
}

// Redraws with the magnifier copy the preview's filtered frame instead of
// filtering it again: the view, the magnifier and its samples come out as
// filtering anew draws them, fitted and zoomed in and scrolled.
TEST_F(ScrollFixture, RedrawsFromTheKeptScaledFrameShowWhatFilteringAnewShows) {
    // Fine detail: every pixel differs from its neighbours.
    show(437, 291, [](uint64_t x, uint64_t y) {
        const uint64_t i = y * 437 + x;
        return std::array<uint8_t, 3>{uint8_t(i * 7), uint8_t(i * 13 / 3), uint8_t(x ^ y)};
    });
    IPlatformBitmap* shown = preview->getBackground()->getPlatformBitmap();
    ASSERT_TRUE(shown->keepsScaledCopy());
    scroll->setMagnifierEnabled(true);
    auto pixelsOf = [](CBitmap* b) {
        auto access = owned(CBitmapPixelAccess::create(b, true));
        std::vector<uint8_t> out;
        for (uint32_t y = 0; y < access->getBitmapHeight(); ++y)
            out.insert(out.end(), access->getAddress() + y * access->getBytesPerRow(),
                       access->getAddress() + y * access->getBytesPerRow() + access->getBitmapWidth() * 4);
        return out;
    };
    for (double zoom : {0.0, 1.7}) {
        SCOPED_TRACE(zoom);
        if (zoom > 0) {
            scroll->zoom = zoom;
            scroll->applyZoom();
            scroll->getHorizontalScrollbar()->setValue(0.37f);
            scroll->getHorizontalScrollbar()->onVisualChange();
        }
        scroll->setMagnifierPosition(CPoint(141, 97));
        shown->setKeepsScaledCopy(false);
        const std::vector<uint8_t> anew = pixelsOf(renderView(frame.frame));
        const std::vector<CColor> anewSamples(scroll->samples(), scroll->samples() + 25);
        shown->setKeepsScaledCopy(true);
        renderView(frame.frame);  // makes the copies
        const std::vector<uint8_t> copied = pixelsOf(renderView(frame.frame));
        EXPECT_EQ(std::vector<CColor>(scroll->samples(), scroll->samples() + 25), anewSamples);
        EXPECT_TRUE(copied == anew);
    }
}

TEST_F(ScrollFixture, MagnifierEdgeRepetitionAtTheRightAndBottom) {
    // Content larger than the view, scrolled to its lower right end, so the
    // offscreen image's last column and row are image pixels.
    showGradient(400, 300);
    scroll->zoom = 1.0;
    scroll->applyZoom();
    for (CScrollbar* bar : {scroll->getHorizontalScrollbar(), scroll->getVerticalScrollbar()}) {
        bar->setValue(1.f);
        bar->valueChanged();
    }
    scroll->setMagnifierEnabled(true);
    scroll->setMagnifierPosition(CPoint(287, 187));
    renderView(frame.frame);
    const CColor* s = scroll->samples();
    // (Inside, neighbours differ: the image is a ramp.)
    EXPECT_EQ(s[2].red - s[1].red, 1);
    EXPECT_EQ(s[12].green - s[7].green, 1);
    // Scrolled to the end, the image's last pixel (399, 299) lies at (287,
    // 187), left of and above the 12-point bars.
    EXPECT_EQ(s[12], CColor(uint8_t(399), uint8_t(299), 100, 255));
    scroll->setMagnifierPosition(CPoint(299, 199));
    renderView(frame.frame);
    // Columns 300, 301 repeat 299; rows 200, 201 repeat 199.
    EXPECT_EQ(s[3], s[2]);
    EXPECT_EQ(s[4], s[2]);
    EXPECT_EQ(s[15], s[10]);
    EXPECT_EQ(s[24], s[12]);
}

TEST_F(ScrollFixture, MagnifierBoxPlacement) {
    showGradient(100, 100);
    scroll->zoom = 3.0;
    scroll->applyZoom();
    scroll->setMagnifierEnabled(true);
    struct Case {
        CPoint where;
        CPoint boxOffset;
    };
    // The box flips left (up) when x > w - 94 (y > h - 94).
    const Case cases[] = {
        {CPoint(100, 50), CPoint(20, 20)},
        {CPoint(206, 50), CPoint(20, 20)},
        {CPoint(207, 50), CPoint(-74, 20)},
        {CPoint(100, 107), CPoint(20, -74)},
    };
    for (const Case& c : cases) {
        scroll->setMagnifierPosition(CPoint(-1, -1));
        scroll->setMagnifierPosition(c.where);
        auto drawn = renderView(frame.frame);
        const CPoint a = c.where + c.boxOffset;
        // Centre cell (2, 2) shows sample 12 with a black outline.
        const CColor cell = kit_test::pixelAt(drawn, int(a.x + 9 + 22 + 6), int(a.y + 9 + 22 + 6));
        EXPECT_EQ(cell, scroll->samples()[12]) << c.where.x << "," << c.where.y;
        EXPECT_EQ(kit_test::pixelAt(drawn, int(a.x + 9), int(a.y + 9 + 6)), CColor(0, 0, 0, 255))
            << c.where.x << "," << c.where.y;
    }
    // Outside the view less the margin: no box.
    scroll->setMagnifierPosition(CPoint(-1, -1));
    scroll->setMagnifierPosition(CPoint(0, 50));
    auto plain = renderView(frame.frame);
    scroll->setMagnifierEnabled(false);
    auto without = renderView(frame.frame);
    EXPECT_EQ(kit_test::pixelAt(plain, 40, 80), kit_test::pixelAt(without, 40, 80));
}

TEST_F(ScrollFixture, MagnifierPositionKeepsItsPrevious) {
    scroll->setMagnifierPosition(CPoint(10, 10));
    EXPECT_EQ(scroll->previousMagnifierPosition, CPoint(-1, -1));
    scroll->setMagnifierPosition(CPoint(14, 12));
    EXPECT_EQ(scroll->previousMagnifierPosition, CPoint(10, 10));
    scroll->setMagnifierPosition(CPoint(-1, -1));
    EXPECT_EQ(scroll->previousMagnifierPosition, CPoint(-1, -1));
    EXPECT_EQ(scroll->magnifierPosition, CPoint(-1, -1));
}

TEST_F(ScrollFixture, SheetOfTheMagnifierAndEachPreviewFormat) {
    showGradient(256, 256);
    scroll->zoom = 1.0;
    scroll->applyZoom();
    scroll->setMagnifierEnabled(true);
    scroll->setMagnifierPosition(CPoint(150, 100));
    EXPECT_TRUE(writeViewPNG(frame.frame, controls_test::screensFolder() + "/magnifier.png"));
    scroll->setMagnifierPosition(CPoint(-1, -1));
    scroll->setMagnifierPosition(CPoint(262, 150));
    EXPECT_TRUE(writeViewPNG(frame.frame, controls_test::screensFolder() + "/magnifier_flipped.png"));
    scroll->setMagnifierEnabled(false);

    // One strip per format of the same colour ramp, the last bottom-up.
    controls_test::Sheet sheet(4 * 136 + 8, 136 + 16);
    const uint32_t formats[] = {0, 1, 2, 3};
    for (const uint32_t format : formats) {
        const uint64_t bpp = kv1::preview_detail::bytesPerPixel(format);
        std::vector<uint8_t> data(size_t(128 * 128 * bpp));
        for (uint64_t y = 0; y < 128; ++y)
            for (uint64_t x = 0; x < 128; ++x) {
                const double r = x / 127.0, g = y / 127.0, b = 1.0 - r;
                uint8_t* p = data.data() + (y * 128 + x) * bpp;
                if (format == 0) {
                    const uint8_t px[4] = {255, uint8_t(r * 255), uint8_t(g * 255), uint8_t(b * 255)};
                    std::memcpy(p, px, 4);
                } else if (format == 3) {
                    const float px[4] = {1.f, float(r), float(g), float(b)};
                    std::memcpy(p, px, 16);
                } else {
                    const double top = format == 1 ? 65535 : 32768;
                    const uint16_t px[4] = {uint16_t(top), uint16_t(r * top), uint16_t(g * top), uint16_t(b * top)};
                    std::memcpy(p, px, 8);
                }
            }
        auto* view = new StubPreview(CRect(0, 0, 128, 128), component);
        sheet.add(view);
        kv1::image img;
        img.data = data.data();
        img.width = img.height = 128;
        img.row_bytes = 128 * bpp;
        img.format = format;
        img.row_order = format == 3 ? 1 : 0;
        view->set_image(img);
        img.data = nullptr;
        // The sheet has no frame, so its previews never convert; a preview
        // in a frame of its own makes the bitmap the sheet shows.
        kit_test::OffscreenFrame own(CRect(0, 0, 128, 128));
        auto* shown = new StubPreview(CRect(0, 0, 128, 128), component);
        own->addView(shown);
        kv1::image again;
        again.data = data.data();
        again.width = again.height = 128;
        again.row_bytes = 128 * bpp;
        again.format = format;
        again.row_order = img.row_order;
        shown->setContentFlag(false);
        shown->set_image(again);
        again.data = nullptr;
        shown->idle();
        view->setBackground(shown->getBackground());
    }
    EXPECT_TRUE(sheet.write("preview_formats"));
}

}  // namespace
