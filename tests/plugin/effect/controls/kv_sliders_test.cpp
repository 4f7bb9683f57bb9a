// The editor's sliders through a headless frame: right-click reset and
// take-over, Command-drag of the twin, the wheel, the colour conversions of
// the three colour sliders with their siblings' saved values, and the
// gradient tracks on rendered pixels.
#include "color_conversions.h"
#include "controls/kv_sliders.h"
#include "controls_fixtures.h"
#include "kv_source/kv1_view.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VSTGUI;
using namespace kv1;
using kit_test::move;
using kit_test::press;
using kit_test::release;

namespace {

constexpr double sliderLeft = 10, sliderRight = 210, handleWidth = 16;

// x of the handle centre for a value (the kit's Touch mode).
double xFor(double value) {
    // Maps a value to the x of the handle centre. Travel is the view width minus the handle width,
    // 200 − 16 = 184. So value 0 gives 18, value 0.5 gives 10 + 8 + 92 = 110, and value 1 gives
    // 202.
    return sliderLeft + handleWidth / 2 + value * (sliderRight - sliderLeft - handleWidth);
}

// Each test gets a fresh listener, a 240 × 120 offscreen frame and the handle bitmap. The
// default-value modifier is a static of CControl, so the constructor changes it and the destructor
// puts it back; without that, later tests would inherit Alt.
struct SliderFixture : ::testing::Test {
    SliderFixture() {
        controls_test::useBuiltBundle();
        // useBuiltBundle runs first so that the resource lookup can find slider_handle.png in the
        // built bundle.
        handle = owned(new CBitmap(CResourceDescription("slider_handle.png")));
        // The editor makes Alt the reset modifier, so Command drags.
        savedModifier = CControl::kDefaultValueModifier;
        CControl::kDefaultValueModifier = kAlt;
    }
    ~SliderFixture() override { CControl::kDefaultValueModifier = savedModifier; }

    template <class Slider>
    Slider* make(double top, int32_t tag, bool withHandle = true) {
        // Every slider is 16 high and spans x 10 to 210. Its handle moves between sliderLeft and
        // sliderRight minus the handle width, which is 194 for the 16-wide handle. Passing
        // withHandle = false gives a null handle, which the gradient test uses so that the whole
        // track is drawn.
        auto* s = new Slider(CRect(sliderLeft, top, sliderRight, top + 16), &listener, tag, int32_t(sliderLeft),
                             int32_t(sliderRight - handle->getWidth()), withHandle ? handle.get() : nullptr, nullptr);
        // The frame holds the view from here on; tests that loop over cases remove it again so
        // that the next case's slider is the one hit.
        frame->addView(s);
        return s;
    }

    kit_test::RecordingListener listener;
    kit_test::OffscreenFrame frame{CRect(0, 0, 240, 120)};
    SharedPointer<CBitmap> handle;
    int32_t savedModifier = 0;
};

// A colour written into a colour slider as the editor does.
template <class Slider>
void loadColour(Slider* s, double r, double g, double b, float value) {
    s->red = r;
    s->green = g;
    s->blue = b;
    // The HCL fields are derived from the same RGB, so both views of the colour agree before any
    // value change. Tests that need the conversion call valueChanged themselves after setValue.
    rgb_to_hcl_double(s->hue, s->chroma, s->luma, r, g, b);
    s->setValue(value);
}

TEST_F(SliderFixture, RightClickResetsToTheDefaultOnlyWhereAsked) {
    struct Case {
        const char* name;
        bool reset;
        float defaultValue;
        float expected;
    };
    const Case cases[] = {
        {"Boost Skin Tones", true, 0.5f, 0.5f},
        {"Protect Skin Tones", true, 0.f, 0.f},
        {"radius", false, 0.5f, 0.8f},
    };
    // Each case builds a new tag-3 slider at the same place and removes it at the end, so presses
    // never reach a slider left over from an earlier case.
    for (const Case& c : cases) {
        auto* s = make<CSkintoneSlider>(10, 3);
        s->resetOnRightClick = c.reset;
        s->setDefaultValue(c.defaultValue);
        s->setValue(0.8f);
        listener.clear();
        // The press is at the x for 0.2 and inside the rect (y 10 to 26). A result of 0.8 where no
        // reset is asked therefore shows that the right button does not drag the handle.
        press(frame.frame, xFor(0.2), 18, kRButton);
        release(frame.frame, xFor(0.2), 18, kRButton);
        EXPECT_FLOAT_EQ(s->getValue(), c.expected) << c.name;
        // A reset is reported as one begin, value and end gesture, which makes three events;
        // without reset there are none.
        EXPECT_EQ(listener.events.size(), c.reset ? 3u : 0u) << c.name;
        frame->removeView(s);
    }
}

TEST_F(SliderFixture, RightClickOnAColourSliderTakesOverItsTwinsValue) {
    auto* source = make<CLumaSlider>(10, 1);
    auto* target = make<CLumaSlider>(40, 2);
    // The twin link is set both ways, so either slider can find the other.
    source->twinSlider = target;
    target->twinSlider = source;
    loadColour(source, 200, 120, 40, 0.7f);
    loadColour(target, 20, 40, 60, 0.2f);
    listener.clear();
    // y 48 lies inside the target's rect (40 to 56). The right-click there takes over the source's
    // 0.7, not the click position 0.5 and not a default.
    press(frame.frame, xFor(0.5), 48, kRButton);
    release(frame.frame, xFor(0.5), 48, kRButton);
    EXPECT_FLOAT_EQ(target->getValue(), 0.7f);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 2", "value 2 0.7", "end 2"}));
    // The target's luminance is recomputed from its new value: 0.7 becomes 70 on the 0 to 100
    // scale.
    EXPECT_NEAR(target->luma, 70.0, 0.5);
}

TEST_F(SliderFixture, CommandDragMovesTheTwinByTheSameDifference) {
    auto* source = make<CChromaSlider>(10, 1);
    auto* target = make<CChromaSlider>(40, 2);
    source->twinSlider = target;
    target->twinSlider = source;
    loadColour(source, 200, 100, 100, 0.3f);
    loadColour(target, 100, 100, 200, 0.5f);
    const int32_t drag = kLButton | kControl;
    press(frame.frame, xFor(0.3), 18, drag);
    // The twin enters editing at the press, before any movement, so its gesture wraps the whole
    // drag.
    EXPECT_TRUE(target->isEditing());
    move(frame.frame, xFor(0.45), 18, drag);
    EXPECT_NEAR(source->getValue(), 0.45, 1e-3);
    // The source moved by 0.45 − 0.3 = 0.15, and the twin gets the same difference: 0.5 + 0.15 =
    // 0.65.
    EXPECT_NEAR(target->getValue(), 0.65, 1e-3);
    move(frame.frame, xFor(1.0), 18, drag);
    // The twin's range clamps: 0.5 + 0.7 stays at 1.
    EXPECT_FLOAT_EQ(target->getValue(), 1.f);
    release(frame.frame, xFor(1.0), 18, drag);
    // The release ends the editing of both sliders, not just the one under the mouse.
    EXPECT_FALSE(source->isEditing());
    EXPECT_FALSE(target->isEditing());
}

TEST_F(SliderFixture, PlainDragLeavesTheTwinAlone) {
    auto* source = make<CSimpleSlider>(10, 1);
    auto* target = make<CSimpleSlider>(40, 2);
    // Only the source needs the link here, because only the source is dragged.
    source->twinSlider = target;
    target->setValue(0.5f);
    press(frame.frame, xFor(0.3), 18);
    move(frame.frame, xFor(0.6), 18);
    release(frame.frame, xFor(0.6), 18);
    EXPECT_NEAR(source->getValue(), 0.6, 1e-3);
    EXPECT_FLOAT_EQ(target->getValue(), 0.5f);
    EXPECT_FALSE(target->isEditing());
}

TEST_F(SliderFixture, TheWheelChangesNothingOnAnySlider) {
    std::vector<CSimpleSlider*> sliders = {make<CSimpleSlider>(10, 1), make<CCCLSlider>(30, 2),
                                           make<CSkintoneSlider>(50, 3), make<CHueSlider>(70, 4),
                                           make<CChromaSlider>(90, 5)};
    for (CSimpleSlider* s : sliders) s->setValue(0.4f);
    for (CSimpleSlider* s : sliders) {
        const CPoint where = s->getViewSize().getCenter();
        // Both the slider's own handler and the frame's dispatch must report the wheel as
        // unhandled. The value stays at 0.4 and no listener event is recorded.
        EXPECT_FALSE(s->onWheel(where, kMouseWheelAxisY, 1.f, 0));
        EXPECT_FALSE(frame->onWheel(where, kMouseWheelAxisY, 1.f, 0));
        EXPECT_FLOAT_EQ(s->getValue(), 0.4f);
    }
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(SliderFixture, ChromaOutsideTheConeMovesTheLuminanceToTheMiddle) {
    auto* chroma = make<CChromaSlider>(10, 1);
    // A light red of luminance 80 %: (255, 153, 153).
    loadColour(chroma, 255, 153, 153, 0.4f);
    // This is an ASSERT, so a wrong starting luminance stops the test before the cone checks
    // mislead.
    ASSERT_NEAR(chroma->luma, 80.0, 0.01);
    chroma->setValue(1.f);
    chroma->valueChanged();
    // At chroma 100 % the luminance has to move from 80 to 50. The colour becomes a saturated red:
    // red 255, green about 0.
    EXPECT_NEAR(chroma->luma, 50.0, 0.5);
    EXPECT_NEAR(chroma->chroma, 100.0, 0.5);
    EXPECT_NEAR(chroma->red, 255, 1.0);
    EXPECT_NEAR(chroma->green, 0, 1.0);
}

TEST_F(SliderFixture, LuminanceKeepsItsValueAndTheConeLimitsTheChroma) {
    auto* luma = make<CLumaSlider>(10, 1);
    loadColour(luma, 255, 0, 0, 0.5f);  // chroma 100 %, luminance 50 %
    luma->setValue(0.8f);
    luma->valueChanged();
    EXPECT_NEAR(luma->luma, 80.0, 0.5);
    EXPECT_NEAR(luma->chroma, 40.0, 0.5);  // 100000 - 2 x 30000
    // The wider chroma must not push a channel past the RGB range.
    EXPECT_LE(luma->red, 255.0);
}

TEST_F(SliderFixture, SiblingSavedValuesSteerTheConversionAndMinusOneMeansNone) {
    auto* hue = make<CHueSlider>(10, 1);
    auto* chroma = make<CChromaSlider>(30, 2);
    auto* luma = make<CLumaSlider>(50, 3);
    luma->firstSibling = hue;
    luma->secondSibling = chroma;
    // An orange; the siblings were deselected and reselected: nothing saved.
    loadColour(luma, 230, 140, 40, 0.5f);
    // −1 marks that a sibling has no saved value. The conversion must then keep the hue and chroma
    // derived from the orange instead of using −1.
    hue->savedValue = -1.0;
    chroma->savedValue = -1.0;
    const double hueBefore = luma->hue, chromaBefore = luma->chroma;
    luma->setValue(0.45f);
    luma->valueChanged();
    EXPECT_NEAR(luma->hue, hueBefore, 0.02) << "the colour must not turn grey";
    EXPECT_NEAR(luma->chroma, chromaBefore, 1.0);
    // Red staying far above blue shows that the orange did not collapse towards grey.
    EXPECT_GT(luma->red - luma->blue, 100.0);

    // With saved values they win over the converted ones (a trip through
    // black keeps hue and chroma).
    loadColour(luma, 0, 0, 0, 0.f);
    hue->savedValue = 2.0;
    chroma->savedValue = 30.0;
    luma->setValue(0.5f);
    luma->valueChanged();
    EXPECT_NEAR(luma->hue, 2.0, 0.01);
    EXPECT_NEAR(luma->chroma, 30.0, 0.5);
}

// A view that counts full control updates, as the editor would run them.
class CountingView : public cview_v1 {
public:
    // An empty weak_ptr is passed, so the view has no component behind it and only records calls.
    CountingView() : cview_v1(std::weak_ptr<icomponent_v1>()) {}
    // Records the from_host flag of each full refresh, so the test can check both how many
    // refreshes ran and which kind.
    void update_controls(bool from_host) override { calls.push_back(from_host); }
    void valueChanged(CControl*) override { ++values; }
    std::vector<bool> calls;
    int values = 0;
};

TEST_F(SliderFixture, HueOfAGreyKeepsItGreyAndRefreshesTheEditor) {
    struct Case {
        double r, g, b;
        bool refresh;
    };
    // Three greys (all channels equal) that must stay grey and ask for a refresh, and one red that
    // must take the new hue without one.
    const Case cases[] = {{128, 128, 128, true}, {0, 0, 0, true}, {255, 255, 255, true}, {200, 60, 60, false}};
    for (const Case& c : cases) {
        auto view = std::make_shared<CountingView>();
        auto* hue = make<CHueSlider>(10, 1);
        hue->setListener(view.get());
        loadColour(hue, c.r, c.g, c.b, 0.f);
        hue->setValue(0.4f);
        hue->valueChanged();
        EXPECT_EQ(view->values, 1);
        // For a grey the editor gets exactly one update_controls(false); for the red it gets none.
        // Every case sends one valueChanged.
        EXPECT_EQ(view->calls, c.refresh ? std::vector<bool>{false} : std::vector<bool>{}) << c.r;
        if (c.refresh) {
            EXPECT_EQ(hue->red, hue->green);
            EXPECT_EQ(hue->green, hue->blue);
            EXPECT_NEAR(hue->red, c.r, 1.0);
        } else {
            // A value of 0.4 of a full turn of 2π is about 2.513 radians, which is 144 degrees.
            EXPECT_NEAR(hue->hue, 0.4 * 6.283185307179586, 1e-6);
            EXPECT_GT(hue->green, hue->red);  // 144 degrees: green
        }
        frame->removeView(hue);
    }
}

TEST_F(SliderFixture, PressAndReleaseSaveTheOwnComponentAndRetaggingClearsIt) {
    auto* hue = make<CHueSlider>(10, 1);
    auto* chroma = make<CChromaSlider>(30, 2);
    loadColour(hue, 40, 200, 90, 0.3f);
    loadColour(chroma, 40, 200, 90, 0.6f);
    const double before = chroma->chroma;
    // y 38 is inside the chroma slider (30 to 46). The press at the x for 0.3 moves its value from
    // 0.6 to 0.3.
    press(frame.frame, xFor(0.3), 38);
    // Saved at the press, before the press moved the value.
    EXPECT_NEAR(chroma->savedValue, before, 1e-9);
    // The chroma field follows the moved value: 0.3 × 100 = 30.
    EXPECT_NEAR(chroma->chroma, 30.0, 0.5);
    release(frame.frame, xFor(0.3), 38);
    // The release saves again, now the dragged chroma of 30.
    EXPECT_NEAR(chroma->savedValue, chroma->chroma, 1e-9);
    EXPECT_NEAR(chroma->savedValue, 30.0, 0.5);

    hue->savedValue = 1.0;
    listener.clear();
    hue->setTag(9);
    // Retagging resets the saved value to −1 and the hue slider's own hue to 0. The listener sees
    // the old tag removed and the new one added.
    EXPECT_EQ(hue->savedValue, -1.0);
    EXPECT_EQ(hue->hue, 0.0);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"tag- 1", "tag+ 9"}));
    chroma->setTag(8);
    EXPECT_EQ(chroma->savedValue, -1.0);
    // The chroma slider's retag clears only its saved value and leaves its hue field alone.
    EXPECT_NE(chroma->hue, 0.0);
}

TEST_F(SliderFixture, HueSliderStopsJustBelowOne) {
    auto* hue = make<CHueSlider>(10, 1);
    hue->setValue(1.f);
    // Lowering the maximum after setValue(1) clamps the current value down to the new maximum.
    hue->setMax(0.99999988f);
    EXPECT_FLOAT_EQ(hue->getValue(), 0.99999988f);
}

TEST_F(SliderFixture, GradientTracksOnRenderedPixels) {
    // Without handles, so that every column of the track shows.
    auto* hue = make<CHueSlider>(10, 1, false);
    auto* chroma = make<CChromaSlider>(40, 2, false);
    auto* luma = make<CLumaSlider>(70, 3, false);
    // The chroma slider takes its hue from this sibling; that link is checked at the end of the
    // test.
    chroma->firstSibling = hue;
    loadColour(hue, 0, 0, 255, 2.f / 3.f);  // blue: 240 degrees
    loadColour(chroma, 0, 0, 255, 1.f);
    loadColour(luma, 0, 0, 255, 0.5f);
    // The track is inset by half the handle width on each side, from 18 to 202, which gives 184
    // columns.
    const CRect track(sliderLeft + 8, 0, sliderRight - 8, 0);
    const double width = track.getWidth();
    struct Probe {
        CColorComponentSlider* slider;
        int column;
        CColor expected;
    };
    // Hue columns are fractions of 184: column 92 is one half, which is 180 degrees, and column
    // 138 is 0.75, which is 270 degrees. Luma runs from black through pure blue at the middle to
    // near white.
    const Probe probes[] = {
        {hue, 0, CColor(255, 0, 0, 255)},
        {hue, 92, CColor(0, 255, 255, 255)},               // 180 degrees: cyan
        {hue, 138, CColor(128, 0, 255, 255)},              // 270 degrees: between blue and magenta
        {chroma, 0, CColor(127, 127, 127, 255)},           // grey at half luminance
        {chroma, int(width) - 1, CColor(0, 0, 255, 255)},  // nearly the full blue
        {luma, 0, CColor(0, 0, 0, 255)},
        {luma, int(width / 2), CColor(0, 0, 255, 255)},
        {luma, int(width) - 1, CColor(253, 253, 255, 255)},
    };
    for (const Probe& p : probes) {
        // The computed column colour is allowed to differ by 2 per channel. The rendered pixel
        // must equal this computed colour exactly.
        const CColor c = p.slider->columnColor(p.column, width);
        EXPECT_NEAR(c.red, p.expected.red, 2) << p.slider->getTag() << " column " << p.column;
        EXPECT_NEAR(c.green, p.expected.green, 2) << p.slider->getTag() << " column " << p.column;
        EXPECT_NEAR(c.blue, p.expected.blue, 2) << p.slider->getTag() << " column " << p.column;
        // And the drawn track shows that colour in the column's top rows.
        const double top = p.slider->getViewSize().top + 5;
        EXPECT_EQ(controls_test::viewPixel(p.slider, track.left + p.column, top), c)
            << p.slider->getTag() << " column " << p.column;
        // Below the gradient the track is black.
        EXPECT_EQ(controls_test::viewPixel(p.slider, track.left + p.column, top + 4), CColor(0, 0, 0, 255));
    }
    // The chroma track takes its hue from the hue slider's value.
    hue->setValue(0.f);
    const CColor red = chroma->columnColor(int(width) - 1, width);
    EXPECT_EQ(red.red, 255);
    EXPECT_LE(red.blue, 2);
}

TEST_F(SliderFixture, NarrowColourSliderDrawsOnlyTrackAndHandle) {
    // The view is 16 × 16, its minimum and maximum positions are both 10, and it has no handle
    // bitmap. Every pixel must then be either transparent or the black track.
    auto* narrow = new CLumaSlider(CRect(10, 10, 26, 26), &listener, 1, 10, 10, nullptr, nullptr);
    frame->addView(narrow);
    loadColour(narrow, 255, 255, 0, 1.f);
    auto bitmap = renderView(narrow);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) {
            const CColor c = kit_test::pixelAt(bitmap, x, y);
            EXPECT_TRUE(c.alpha == 0 || c == CColor(0, 0, 0, 255)) << x << "," << y;
        }
}

TEST_F(SliderFixture, CentreMarkShowsAboveAndBelowTheTrack) {
    auto* ccl = make<CCCLSlider>(40, 1);
    // The mark is drawn at the track's centre whatever the value, so setting the value to 0 keeps
    // the handle away from x 110.
    ccl->drawCentreMark = true;
    ccl->setValue(0.f);

    auto* container = new CViewContainer(CRect(0, 0, 240, 120));
    // A known background of 47 lets the test tell the mark's grey of 85 apart from empty space.
    container->setBackgroundColor(CColor(47, 47, 47, 255));
    // Passing false removes the slider without forgetting it, so it stays alive to be added to the
    // container.
    frame->removeView(ccl, false);
    container->addView(ccl);
    auto bitmap = renderView(container);
    // The track (rows 45 to 50) covers the mark's middle.
    EXPECT_EQ(kit_test::pixelAt(bitmap, 110, 42), CColor(85, 85, 85, 255));
    EXPECT_EQ(kit_test::pixelAt(bitmap, 110, 53), CColor(85, 85, 85, 255));
    EXPECT_EQ(kit_test::pixelAt(bitmap, 90, 42), CColor(47, 47, 47, 255));
    // Row 48 lies inside the track (45 to 50), which covers the mark there and shows black.
    EXPECT_EQ(kit_test::pixelAt(bitmap, 110, 48), CColor(0, 0, 0, 255));
    // The container was never added to the frame, so the test releases it itself.
    container->forget();
}

TEST_F(SliderFixture, SheetOfSlidersAtSeveralColours) {
    controls_test::Sheet sheet(520, 260);
    const double colours[][3] = {{255, 0, 0}, {40, 160, 60}, {60, 80, 220}, {128, 128, 128}, {250, 220, 200}};
    for (const auto& c : colours) {
        // Sheet sliders are 160 wide and travel from 0 to 144, which is 160 minus the 16-wide
        // handle. They have no listener.
        auto* hue = new CHueSlider(CRect(0, 0, 160, 16), nullptr, 0, 0, 144, handle, nullptr);
        auto* chroma = new CChromaSlider(CRect(0, 0, 160, 16), nullptr, 0, 0, 144, handle, nullptr);
        auto* luma = new CLumaSlider(CRect(0, 0, 160, 16), nullptr, 0, 0, 144, handle, nullptr);
        chroma->firstSibling = hue;
        double h, ch, l;
        rgb_to_hcl_double(h, ch, l, c[0], c[1], c[2]);
        // The HCL fields are mapped back to 0..1 values: hue over 2π, and chroma and luminance
        // over 100.
        loadColour(hue, c[0], c[1], c[2], float(h / 6.283185307179586));
        loadColour(chroma, c[0], c[1], c[2], float(ch / 100));
        loadColour(luma, c[0], c[1], c[2], float(l / 100));
        sheet.add(hue);
        sheet.add(chroma);
        sheet.add(luma);
        sheet.newRow();
    }
    auto* plain = new CSimpleSlider(CRect(0, 0, 160, 16), nullptr, 0, 0, 144, handle, nullptr);
    plain->setValue(0.3f);
    auto* marked = new CCCLSlider(CRect(0, 0, 160, 16), nullptr, 0, 0, 144, handle, nullptr);
    marked->drawCentreMark = true;
    marked->setValue(0.5f);
    sheet.add(plain);
    sheet.add(marked);
    // write returns true only when the sheet image named "sliders" was written.
    EXPECT_TRUE(sheet.write("sliders"));
}

}  // namespace
