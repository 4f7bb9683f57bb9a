// Icon buttons through a headless frame: presses, releases, leaving the
// rectangle, cancelling and hovering, and the background row and icon cell
// they show. The fixture bundle's button.png has a grey 80 upper row and a
// grey 160 lower row (10 high each); icon.png has four 8 x 8 cells: red 200
// (normal off), (255, 100, 100) (hovered off), green 200 (normal on),
// (100, 255, 100) (hovered on).
#include "controls/kv_button.h"
#include "controls_fixtures.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using kit_test::move;
using kit_test::press;
using kit_test::release;
using kv1::CKVButton;

namespace {

// The two background rows as the pixel sampler returns them: the upper row shows while the button
// is not pressed and the lower row while it is held down.
const CColor upperRow(80, 80, 80, 255), lowerRow(160, 160, 160, 255);
// The icon's cells differ along two axes: the hover state picks the column (normal or hovered),
// and the on state picks the row, with off above and on below.
const CColor normalOff(200, 0, 0, 255), hoveredOff(255, 100, 100, 255), normalOn(0, 200, 0, 255),
    hoveredOn(100, 255, 100, 255);

// Each test gets a fresh bundle, listener, 60 x 40 offscreen frame and button. The button covers
// (10, 10) to (30, 20) and has tag 7, so every recorded event ends in "7".
struct ButtonFixture : ::testing::Test {
    ButtonFixture() {
        // This runs before the button and the icon bitmap are created, because both name their
        // images by resource description.
        kit_test::makeBundle();
        button = new CKVButton(CRect(10, 10, 30, 20), &listener, 7, CTextButton::kOnOffStyle, "button.png");
        // owned adopts the single reference that new returns, so the fixture keeps no reference of
        // its own once the constructor ends.
        auto icon = owned(new CBitmap(CResourceDescription("icon.png")));
        button->setIcon(icon);
        // Adding the button to the frame is what lets press, move and release on frame.frame reach
        // it. The frame holds the view from then on, which is why button stays a raw pointer.
        frame->addView(button);
    }
    // The background shows at (11, 12); the icon's centre lies at (20, 15).
    CColor background() { return controls_test::viewPixel(button, 11, 12); }
    CColor icon() { return controls_test::viewPixel(button, 20, 15); }

    // Members are built in declaration order and destroyed in reverse. The frame, and the button
    // it holds, therefore go away before the listener the button reports to.
    kit_test::RecordingListener listener;
    kit_test::OffscreenFrame frame{CRect(0, 0, 60, 40)};
    CKVButton* button;
};

// This reuses the whole setup and only switches the style after construction.
struct KickFixture : ButtonFixture {
    KickFixture() { button->setStyle(CTextButton::kKickStyle); }
};

// Press and release both happen at (20, 15), the button's middle in frame coordinates. Pressing
// alone shows the lower row; releasing inside flips the value, and the listener sees a single
// value event between begin and end.
TEST_F(ButtonFixture, OnOffPressAndReleaseInsideTogglesAndNotifiesOnce) {
    EXPECT_EQ(press(frame.frame, 20, 15), kMouseEventHandled);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(background(), lowerRow);
    release(frame.frame, 20, 15);
    EXPECT_EQ(button->getValue(), 1.f);
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(button->isOn());
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 7", "value 7 1", "end 7"}));
    EXPECT_EQ(background(), upperRow);
    // A press alone does not make the pointer enter: normal column, lower row.
    EXPECT_EQ(icon(), normalOn);

    // Clearing the log lets the second round's events be compared on their own; the second click
    // toggles the value from 1 back to 0.
    listener.clear();
    press(frame.frame, 20, 15);
    release(frame.frame, 20, 15);
    EXPECT_EQ(button->getValue(), 0.f);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 7", "value 7 0", "end 7"}));
    EXPECT_EQ(icon(), normalOff);
}

// In kick style the press already sets 1 and the release sets 0, and both values are reported
// inside one begin/end pair. The button ends off because its final value is 0.
TEST_F(KickFixture, KickPressAndReleaseNotifiesPressedValueThenMinimum) {
    press(frame.frame, 20, 15);
    EXPECT_EQ(button->getValue(), 1.f);
    release(frame.frame, 20, 15);
    EXPECT_EQ(button->getValue(), 0.f);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 7", "value 7 1", "value 7 0", "end 7"}));
    EXPECT_FALSE(button->isOn());
}

// Both starting values are tried. The press flips the value; moving to (50, 35), outside 10..30 x
// 10..20, puts the entry value back at once. Releasing there reports only begin and end, with no
// value event.
TEST_F(ButtonFixture, LeavingBeforeTheReleaseRestoresTheEntryValueSilently) {
    for (const float entry : {0.f, 1.f}) {
        button->setValue(entry);
        listener.clear();
        press(frame.frame, 20, 15);
        EXPECT_NE(button->getValue(), entry);
        move(frame.frame, 50, 35);
        EXPECT_EQ(button->getValue(), entry) << "entry " << entry;
        release(frame.frame, 50, 35);
        EXPECT_EQ(button->getValue(), entry);
        EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 7", "end 7"})) << "entry " << entry;
        EXPECT_FALSE(button->isPressed());
    }
}

// Cancelling during a press brings back the entry value, ends editing and shows the upper row. The
// icon row follows the restored value, which counts as on only above 0.5.
TEST_F(ButtonFixture, CancelledPressShowsUpperRowAndTheRestoredValuesIcon) {
    for (const float entry : {0.f, 1.f}) {
        button->setValue(entry);
        press(frame.frame, 20, 15);
        ASSERT_EQ(background(), lowerRow);
        EXPECT_EQ(button->onMouseCancel(), kMouseEventHandled);
        EXPECT_EQ(button->getValue(), entry);
        EXPECT_FALSE(button->isEditing());
        EXPECT_EQ(background(), upperRow);
        EXPECT_EQ(icon(), entry > 0.5f ? normalOn : normalOff) << "entry " << entry;
    }
}

// Moves with no button held are hover. Entering switches to the hovered column. After leaving,
// setting the value to 1 shows the normal on cell, because the hover does not come back.
TEST_F(ButtonFixture, HoverFollowsThePointer) {
    EXPECT_EQ(icon(), normalOff);
    move(frame.frame, 20, 15, 0);
    EXPECT_TRUE(button->isHovered());
    EXPECT_EQ(icon(), hoveredOff);
    move(frame.frame, 50, 35, 0);
    EXPECT_FALSE(button->isHovered());
    button->setValue(1.f);
    EXPECT_EQ(icon(), normalOn);
}

TEST_F(ButtonFixture, PressWithoutTheLeftButtonIsNotHandled) {
    // The casts give the initializer list a single element type, since kRButton and kShift are
    // enumerators.
    for (const int32_t buttons : {int32_t(kRButton), int32_t(kMButton), int32_t(kRButton | kShift)}) {
        CPoint p(20, 15);
        EXPECT_EQ(button->onMouseDown(p, buttons), kMouseEventNotHandled);
        EXPECT_FALSE(button->isPressed());
        EXPECT_FALSE(button->isEditing());
    }
    // Not even a begin event reaches the listener for a press that was not handled.
    EXPECT_TRUE(listener.events.empty());
}

// setValue stores the raw number. A value of 0.5 is still off, and 2 counts as on. Setting the
// same value again leaves the dirty flag clear. Only drawing brings 2 back down to 1.
TEST_F(ButtonFixture, SetValueStoresUnclampedAndMarksDirty) {
    button->setDirty(false);
    button->setValue(0.5f);  // not above one half
    EXPECT_TRUE(button->isDirty());
    EXPECT_FALSE(button->isOn());
    button->setValue(2.f);
    EXPECT_EQ(button->getValue(), 2.f);
    EXPECT_TRUE(button->isOn());
    button->setDirty(false);
    button->setValue(2.f);
    EXPECT_FALSE(button->isDirty());
    // Drawing brings the value into the range.
    controls_test::viewPixel(button, 20, 15);
    EXPECT_EQ(button->getValue(), 1.f);
}

TEST_F(ButtonFixture, CopyKeepsImagesAndState) {
    button->setValue(1.f);
    // newCopy returns a plain CView pointer. The cast restores the button type, and owned adopts
    // the copy's only reference.
    auto copy = owned(static_cast<CKVButton*>(button->newCopy()));
    EXPECT_EQ(copy->getBackground(), button->getBackground());
    EXPECT_EQ(copy->getIcon(), button->getIcon());
    EXPECT_TRUE(copy->isOn());
    EXPECT_EQ(controls_test::viewPixel(copy, 20, 15), normalOn);
}

}  // namespace
