// The blocker, colour panel, value field, scaled bundle bitmap and the cached
// nine-part bitmap.
#include "controls/kv_small_controls.h"
#include "controls_fixtures.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace kv1;

namespace {

TEST(KVTextEdit, RedrawsOnlyWhenTheTextReallyChanges) {
    kit_test::RecordingListener listener;
    auto field = owned(new CKVTextEdit(CRect(0, 0, 36, 20), &listener, 4));
    // These are the constructor's defaults; the checks run before any setter.
    EXPECT_EQ(field->getBackColor(), CColor(38, 38, 38, 255));
    EXPECT_EQ(field->getFrameColor(), CColor(99, 99, 99, 255));
    EXPECT_EQ(field->getFontColor(), CColor(198, 213, 210, 255));
    EXPECT_EQ(field->getHoriAlign(), kLeftText);
    EXPECT_EQ(field->getTextInset(), CPoint(2, 2));
    EXPECT_EQ(field->getTag(), 4);

    struct Step {
        const char* text;
        bool dirty;
    };
    // Setting the same text twice, including two empty strings, must not mark the field dirty.
    const Step steps[] = {{"42", true}, {"42", false}, {"43", true}, {"43.5", true}, {"", true}, {"", false}};
    for (const Step& s : steps) {
        // The dirty flag is cleared before each step, so only that step's setText decides it.
        field->setDirty(false);
        field->setText(s.text);
        EXPECT_EQ(field->isDirty(), s.dirty) << '"' << s.text << '"';
        EXPECT_EQ(field->getText(), s.text);
    }
    // setText never reaches the listener; only user edits would.
    EXPECT_TRUE(listener.events.empty());
}

TEST(KVColorPanel, DrawsItsColourInsideABlackFrame) {
    auto panel = owned(new CKVColorPanel(CRect(0, 0, 20, 10), nullptr, 1));
    EXPECT_EQ(panel->panelColor, CColor(255, 255, 255, 255));
    panel->panelColor = CColor(200, 100, 50, 255);
    // The inside shows the panel colour, while the left edge and the bottom-right corner show the
    // black frame.
    EXPECT_EQ(controls_test::viewPixel(panel, 10, 5), CColor(200, 100, 50, 255));
    EXPECT_EQ(controls_test::viewPixel(panel, 0, 5), CColor(0, 0, 0, 255));
    EXPECT_EQ(controls_test::viewPixel(panel, 19, 9), CColor(0, 0, 0, 255));
    // Alpha 0: only the frame.
    panel->panelColor = CColor(200, 100, 50, 0);
    EXPECT_EQ(controls_test::viewPixel(panel, 10, 5).alpha, 0);
    EXPECT_EQ(controls_test::viewPixel(panel, 10, 0), CColor(0, 0, 0, 255));
    // Writing panelColor directly does not mark the panel dirty; the pixels come from fresh
    // renders.
    EXPECT_FALSE(panel->isDirty());
}

TEST(KVBlocker, DimsAndStopsPressesWhileVisible) {
    kit_test::makeBundle();
    kit_test::RecordingListener listener;
    kit_test::OffscreenFrame frame(CRect(0, 0, 100, 40));
    frame->setBackgroundColor(CColor(255, 255, 255, 255));
    auto handle = owned(new CBitmap(CResourceDescription("handle.png")));
    auto* slider = new CHorizontalSlider(CRect(0, 10, 100, 26), &listener, 3, 0, 90, handle, nullptr);
    frame->addView(slider);
    // The blocker is added after the slider, so it sits above it and covers rows 8 to 30, which
    // include the whole slider (10 to 26).
    auto* blocker = new CBlocker(CRect(0, 8, 100, 30));
    frame->addView(blocker);

    kit_test::press(frame.frame, 80, 18);
    kit_test::release(frame.frame, 80, 18);
    EXPECT_TRUE(listener.events.empty()) << "the press reached the slider under the blocker";
    // Row 28 lies below the slider but inside the blocker, so the pixel shows only the blocker
    // over the white background.
    const CColor dimmed = kit_test::pixelAt(renderView(frame.frame), 50, 28);
    // (47, 47, 47) at half alpha over white.
    EXPECT_NEAR(dimmed.red, 151, 2);

    // Once hidden, the blocker neither catches the press nor draws, and the pixel is pure white
    // again.
    blocker->setVisible(false);
    kit_test::press(frame.frame, 80, 18);
    kit_test::release(frame.frame, 80, 18);
    EXPECT_FALSE(listener.events.empty());
    EXPECT_EQ(kit_test::pixelAt(renderView(frame.frame), 50, 28), CColor(255, 255, 255, 255));
}

TEST(KVBitmap, ScalesTheLoadedPixels) {
    controls_test::useBuiltBundle();
    struct Case {
        const char* name;
        double scale, width, height;
    };
    // The reported size is the pixel size divided by the scale; for example, a 176 × 40 logo at
    // scale 2 gives 88 × 20. A missing file gives 0 × 0.
    const Case cases[] = {{"logo_small.png", 2.0, 88, 20},
                          {"step_back.png", 1.0, 32, 32},
                          {"lut_export.png", 2.0, 72, 32},
                          {"no_such_image.png", 2.0, 0, 0}};
    for (const Case& c : cases) {
        auto bitmap = owned(new CKVBitmap(CResourceDescription(c.name), c.scale));
        EXPECT_EQ(bitmap->getWidth(), c.width) << c.name;
        EXPECT_EQ(bitmap->getHeight(), c.height) << c.name;
    }
}

// Counts how often the nine-part source is rendered.
class CountingNinePart : public CNinePartTiledBitmap {
public:
    using CNinePartTiledBitmap::CNinePartTiledBitmap;
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha) override {
        // Counts each render of the source, so the test can tell cached draws from new renders.
        ++draws;
        CNinePartTiledBitmap::draw(context, rect, offset, alpha);
    }
    int draws = 0;
};

TEST(CachedNinePartTiledBitmap, RendersEachSizeOnceAndOutlinesUnpreparedSizes) {
    kit_test::makeBundle();
    kit_test::OffscreenFrame frame(CRect(0, 0, 60, 60));
    auto source = owned(new CountingNinePart(CResourceDescription("panel.png"), CNinePartTiledDescription(3, 3, 3, 3)));
    auto cached = owned(new CCachedNinePartTiledBitmap(source));
    // The width stays 0 until some size has been prepared.
    EXPECT_EQ(cached->getWidth(), 0);

    cached->prepareSize(frame.frame, 40, 30);
    // Preparing the same size again reuses the cache: there is still one render.
    cached->prepareSize(frame.frame, 40, 30);
    EXPECT_EQ(source->draws, 1);
    cached->prepareSize(frame.frame, 0.5, 100);
    // A fractional width and a null frame are both ignored: there is no render and no cache entry,
    // so the count stays at 1.
    cached->prepareSize(nullptr, 20, 20);
    EXPECT_EQ(source->draws, 1);
    EXPECT_EQ(cached->cachedSizes(), 1u);

    // A view of the prepared size shows the tiles: red corner, grey middle.
    auto view = owned(new CView(CRect(0, 0, 40, 30)));
    view->setBackground(cached);
    // At the prepared size the cached tiles show: the red 3-pixel corner at (1, 1) and the grey
    // middle.
    EXPECT_EQ(controls_test::viewPixel(view, 1, 1), CColor(255, 0, 0, 255));
    EXPECT_EQ(controls_test::viewPixel(view, 20, 15), CColor(128, 128, 128, 255));
    EXPECT_EQ(source->draws, 1);

    // One pixel wider: only the outline, in the context's frame colour.
    auto wider = owned(new CView(CRect(0, 0, 41, 30)));
    wider->setBackground(cached);
    auto bitmap = renderView(wider);
    EXPECT_EQ(kit_test::pixelAt(bitmap, 20, 15).alpha, 0);
    EXPECT_GT(kit_test::pixelAt(bitmap, 20, 0).alpha, 0);
    EXPECT_EQ(source->draws, 1);
}

}  // namespace
