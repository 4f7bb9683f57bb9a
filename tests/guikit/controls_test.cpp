// Controls driven by real mouse and key events through a frame, with what
// their listeners hear.
#include "kit_fixtures.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace kit_test;
using Events = std::vector<std::string>;

namespace {
class OrderListener : public IControlListener {
public:
    // Appends its name to a shared log on every value change, so one log shows the order in which
    // a control calls each listener.
    OrderListener(const std::string& name, Events& log) : name(name), log(log) {}
    void valueChanged(CControl*) override { log.push_back(name); }
    std::string name;
    Events& log;
};
}  // namespace

TEST(Control, ValueIsClampedIntoItsRange) {
    struct Case {
        float min, max, set, expected;
    };
    // Each row is minimum, maximum, value set and value expected: values outside the range land on
    // the nearer bound, and the last row checks that 1 lands exactly on a maximum just below it.
    const std::vector<Case> cases = {
        {0, 1, 0.25f, 0.25f}, {0, 1, -3, 0}, {0, 1, 7, 1}, {-2, 2, -5, -2}, {0, 0.99999988f, 1, 0.99999988f},
    };
    for (const Case& c : cases) {
        auto control = owned(new CControl(CRect(0, 0, 10, 10)));
        control->setMin(c.min);
        control->setMax(c.max);
        control->setValue(c.set);
        EXPECT_FLOAT_EQ(control->getValue(), c.expected) << c.set << " in " << c.min << ".." << c.max;
    }
    // Lowering the maximum brings a value above it back into the range.
    auto control = owned(new CControl(CRect(0, 0, 10, 10)));
    control->setValue(1);
    control->setMax(0.5f);
    EXPECT_FLOAT_EQ(control->getValue(), 0.5f);
    // Normalized values map onto the range, now 0..0.5, so 0.5 becomes 0 + 0.5 × 0.5 = 0.25.
    control->setValueNormalized(0.5f);
    EXPECT_FLOAT_EQ(control->getValue(), 0.25f);
}

TEST(Control, NestedEditsNotifyOnceAtTheOuterBeginAndEnd) {
    RecordingListener listener;
    auto control = owned(new CControl(CRect(0, 0, 10, 10), &listener, 7));
    control->beginEdit();
    control->beginEdit();
    EXPECT_TRUE(control->isEditing());
    // Only the outermost begin and end reach the listener; the inner pair just moves a count.
    control->endEdit();
    EXPECT_TRUE(control->isEditing());
    control->endEdit();
    EXPECT_FALSE(control->isEditing());
    control->endEdit();  // unmatched: ignored
    control->beginEdit();
    EXPECT_EQ(listener.events, (Events{"begin 7", "end 7", "begin 7"}));
    // The unmatched endEdit left the count at 0 rather than below it, so the following beginEdit
    // both notifies and brings the count to 1.
    EXPECT_EQ(control->getEditCount(), 1);
}

TEST(Control, ListenerHearsFirstThenSubListenersInOrder) {
    Events log;
    OrderListener main("main", log), a("a", log), b("b", log);
    auto control = owned(new CControl(CRect(0, 0, 10, 10), &main, 1));
    control->registerControlListener(&a);
    control->registerControlListener(&b);
    control->registerControlListener(&a);
    control->valueChanged();
    EXPECT_EQ(log, (Events{"main", "a", "b"}));
    control->unregisterControlListener(&a);
    log.clear();
    control->valueChanged();
    EXPECT_EQ(log, (Events{"main", "b"}));
}

TEST(Control, TagChangeIsAnnouncedBeforeAndAfter) {
    RecordingListener listener;
    auto control = owned(new CControl(CRect(0, 0, 10, 10), &listener, 3));
    // The listener is told the old tag 3 before the change and the new tag 9 after it.
    control->setTag(9);
    EXPECT_EQ(listener.events, (Events{"tag- 3", "tag+ 9"}));
}

TEST(Control, OnlyAChangedValueMarksTheControlDirty) {
    auto control = owned(new CControl(CRect(0, 0, 10, 10)));
    control->setValue(0.5f);
    control->setDirty(false);
    // Setting the value the control already holds leaves the cleared dirty flag alone.
    control->setValue(0.5f);
    EXPECT_FALSE(control->isDirty());
    control->setValue(0.6f);
    EXPECT_TRUE(control->isDirty());
}

namespace {
// A frame with a slider from x 100 to 300 (handle 10 wide: its left edge runs
// 100..290, so the value follows the pointer from 105 to 295).
struct SliderScene {
    // Members initialize in declaration order, so the bundle exists before the constructor loads
    // handle.png by name.
    std::string bundle = makeBundle();
    OffscreenFrame frame{CRect(0, 0, 400, 100)};
    RecordingListener listener;
    CHorizontalSlider* slider;
    SliderScene() {
        auto handle = owned(new CBitmap("handle.png"));
        // Tag 5 is carried by every listener event below; the null last argument leaves the slider
        // without a background bitmap.
        slider = new CHorizontalSlider(CRect(100, 40, 300, 56), &listener, 5, 100, 290, handle, nullptr);
        slider->setDefaultValue(0.25f);
        frame->addView(slider);
    }
    // kDefaultValueModifier is a static shared by all controls; putting it back to kControl here
    // keeps one case's setting from leaking into later cases and tests.
    ~SliderScene() { CControl::kDefaultValueModifier = kControl; }
};
}  // namespace

TEST(Slider, TouchModePutsTheHandleUnderThePressAndFollowsTheDrag) {
    SliderScene s;
    // A press at x 200 sets the value to (200 − 105) / 190 = 0.5, centring the handle under the
    // pointer.
    EXPECT_EQ(press(s.frame.frame, 200, 48), kMouseEventHandled);
    EXPECT_FLOAT_EQ(s.slider->getValue(), 0.5f);
    // At 295 the value is (295 − 105) / 190 = 1.
    move(s.frame.frame, 295, 48);
    EXPECT_FLOAT_EQ(s.slider->getValue(), 1.f);
    move(s.frame.frame, 390, 90);  // beyond the end: clamped
    EXPECT_FLOAT_EQ(s.slider->getValue(), 1.f);
    // Back at 143 the value is (143 − 105) / 190 = 0.2.
    move(s.frame.frame, 143, 48);
    release(s.frame.frame, 143, 48);
    EXPECT_FLOAT_EQ(s.slider->getValue(), 0.2f);
    // Each move that changes the value is told with its new value, all between one begin and one
    // end.
    EXPECT_EQ(s.listener.events, (Events{"begin 5", "value 5 0.5", "value 5 1", "value 5 0.2", "end 5"}));
}

TEST(Slider, PressWithoutTheLeftButtonIsNotHandled) {
    SliderScene s;
    // Only a left-button press starts tracking: the value stays at 0 and the listener hears
    // nothing.
    EXPECT_EQ(press(s.frame.frame, 200, 48, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(s.slider->getValue(), 0.f);
    EXPECT_TRUE(s.listener.events.empty());
}

TEST(Slider, DefaultValueModifierClickResets) {
    struct Case {
        const char* name;
        int32_t modifierSetting;
        int32_t buttons;
        bool resets;
    };
    // The reset needs the press's modifiers to equal the setting exactly: control with left resets
    // under the default, alt with shift does not count as alt, and a press that does not reset
    // acts as a touch at x 200.
    const std::vector<Case> cases = {
        {"kit default: control click", kControl, kLButton | kControl, true},
        {"kit default: alt click moves", kControl, kLButton | kAlt, false},
        {"alt set: alt click", kAlt, kLButton | kAlt, true},
        {"alt set: control click no longer resets", kAlt, kLButton | kControl, false},
        {"alt set: alt and shift is not alt alone", kAlt, kLButton | kAlt | kShift, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderScene s;
        // Set after the scene is built; the scene's destructor puts the default back.
        CControl::kDefaultValueModifier = c.modifierSetting;
        s.slider->setValue(0.9f);
        press(s.frame.frame, 200, 48, c.buttons);
        release(s.frame.frame, 200, 48, c.buttons);
        // Without a reset the press moves the handle to x 200, value 0.5, as in the touch test.
        EXPECT_FLOAT_EQ(s.slider->getValue(), c.resets ? 0.25f : 0.5f);
        if (c.resets) {
            EXPECT_EQ(s.listener.events, (Events{"begin 5", "value 5 0.25", "end 5"}));
        }
    }
}

TEST(Slider, WheelStepsByTheWheelIncrement) {
    SliderScene s;
    s.slider->setValue(0.5f);
    EXPECT_TRUE(s.frame->onWheel(CPoint(200, 48), kMouseWheelAxisY, 1.f, 0));
    // One wheel step up adds 0.1 to 0.5.
    EXPECT_FLOAT_EQ(s.slider->getValue(), 0.6f);
}

namespace {
struct ButtonScene {
    OffscreenFrame frame{CRect(0, 0, 200, 100)};
    RecordingListener listener;
    CTextButton* button;
    explicit ButtonScene(CTextButton::Style style) {
        // Tag 4, spanning x 50..100 and y 20..40, so the press at (60, 30) is inside and x 150
        // outside.
        button = new CTextButton(CRect(50, 20, 100, 40), &listener, 4, "B", style);
        frame->addView(button);
    }
};
}  // namespace

TEST(TextButton, PressLeavingAndReenteringTheButton) {
    struct Case {
        const char* name;
        CTextButton::Style style;
        float start;
        std::vector<std::pair<double, double>> path;  // moves between press at (60, 30) and release
        std::vector<float> valuesDuring;              // after each move
        float end;
        Events events;
    };
    // The listener hears no value during the drag: at the release a kick button inside tells 1
    // then 0, an on/off button inside tells its new value, and a release outside tells nothing and
    // leaves the value as it was at the start.
    const std::vector<Case> cases = {
        {"kick released inside",
         CTextButton::kKickStyle,
         0,
         {{70, 30}},
         {1},
         0,
         {"begin 4", "value 4 1", "value 4 0", "end 4"}},
        {"kick leaves, released outside", CTextButton::kKickStyle, 0, {{150, 30}}, {0}, 0, {"begin 4", "end 4"}},
        {"kick leaves and comes back",
         CTextButton::kKickStyle,
         0,
         {{150, 30}, {60, 35}},
         {0, 1},
         0,
         {"begin 4", "value 4 1", "value 4 0", "end 4"}},
        {"on/off off to on", CTextButton::kOnOffStyle, 0, {{70, 30}}, {1}, 1, {"begin 4", "value 4 1", "end 4"}},
        {"on/off on to off", CTextButton::kOnOffStyle, 1, {{70, 30}}, {0}, 0, {"begin 4", "value 4 0", "end 4"}},
        {"on/off leaves: entry value back, no change told",
         CTextButton::kOnOffStyle,
         0,
         {{150, 30}},
         {0},
         0,
         {"begin 4", "end 4"}},
        {"on/off leaves and comes back",
         CTextButton::kOnOffStyle,
         0,
         {{150, 30}, {55, 25}},
         {0, 1},
         1,
         {"begin 4", "value 4 1", "end 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonScene s(c.style);
        s.button->setValue(c.start);
        press(s.frame.frame, 60, 30);
        // At the press a kick button shows 1 and an on/off button the opposite of its start value.
        EXPECT_FLOAT_EQ(s.button->getValue(), c.style == CTextButton::kKickStyle ? 1.f : 1.f - c.start);
        for (size_t i = 0; i < c.path.size(); ++i) {
            move(s.frame.frame, c.path[i].first, c.path[i].second);
            EXPECT_FLOAT_EQ(s.button->getValue(), c.valuesDuring[i]);
        }
        // path.back() requires every case to hold at least one move.
        release(s.frame.frame, c.path.back().first, c.path.back().second);
        EXPECT_FLOAT_EQ(s.button->getValue(), c.end);
        EXPECT_EQ(s.listener.events, c.events);
    }
}

TEST(TextButton, CancelRestoresTheValueAtThePress) {
    ButtonScene s(CTextButton::kOnOffStyle);
    press(s.frame.frame, 60, 30);
    // Cancelling mid-press puts back the 0 held before the press flipped it to 1, and tells no
    // value.
    s.button->onMouseCancel();
    EXPECT_FLOAT_EQ(s.button->getValue(), 0.f);
    EXPECT_EQ(s.listener.events, (Events{"begin 4", "end 4"}));
}

TEST(CheckBox, ClickTogglesAndTellsOnce) {
    std::string bundle = makeBundle();
    OffscreenFrame frame(CRect(0, 0, 200, 100));
    RecordingListener listener;
    auto* box = new CCheckBox(CRect(10, 10, 60, 26), &listener, 2, "x8", owned(new CBitmap("checkbox.png")));
    frame->addView(box);
    press(frame.frame, 15, 15);
    release(frame.frame, 15, 15);
    EXPECT_FLOAT_EQ(box->getValue(), 1.f);
    press(frame.frame, 15, 15);
    move(frame.frame, 100, 80);
    release(frame.frame, 100, 80);  // released outside: stays on
    EXPECT_FLOAT_EQ(box->getValue(), 1.f);
    // The second press, dragged out and released, is only bracketed by begin and end, with no
    // value told.
    EXPECT_EQ(listener.events, (Events{"begin 2", "value 2 1", "end 2", "begin 2", "end 2"}));
    // Off image above, on image below.
    auto image = renderView(box);
    EXPECT_EQ(pixelAt(image, 5, 8), CColor(0, 255, 0, 255));
    box->setValue(0);
    image = renderView(box);
    EXPECT_EQ(pixelAt(image, 5, 8), CColor(255, 0, 0, 255));
}

TEST(HorizontalSwitch, PositionFromThreeEqualZones) {
    std::string bundle = makeBundle();
    OffscreenFrame frame(CRect(0, 0, 200, 100));
    RecordingListener listener;
    // Tag 6, with 3 images of height 10 and 3 positions, so the 30-point width splits into zones
    // 0..10, 10..20 and 20..30 with values 0, 0.5 and 1.
    auto* sw = new CHorizontalSwitch(CRect(0, 0, 30, 10), &listener, 6, 3, 10, 3, owned(new CBitmap("switch.png")));
    frame->addView(sw);
    struct Case {
        double x;
        float value;
        uint8_t blue;
    };
    // Each zone edge is tried from both sides: 9.9 still gives 0 and 10 already 0.5; the blue
    // channel of the drawn image follows as 50, 100 and 150.
    for (const Case& c : std::vector<Case>{
             {0, 0, 50}, {9.9, 0, 50}, {10, 0.5f, 100}, {19.9, 0.5f, 100}, {20, 1, 150}, {29.9, 1, 150}}) {
        press(frame.frame, c.x, 5);
        release(frame.frame, c.x, 5);
        EXPECT_FLOAT_EQ(sw->getValue(), c.value) << c.x;
        EXPECT_EQ(pixelAt(renderView(sw), 15, 5).blue, c.blue) << c.x;
    }
}

namespace {
struct EditScene {
    OffscreenFrame frame{CRect(0, 0, 300, 100)};
    RecordingListener listener;
    CTextEdit* edit;
    CView* other;
    EditScene() {
        // Tag 8 with text "12"; the other view at x 200..250 gives a place to press outside the
        // edit.
        edit = new CTextEdit(CRect(10, 10, 110, 30), &listener, 8, "12");
        other = new CView(CRect(200, 10, 250, 30));
        frame->addView(edit);
        frame->addView(other);
        press(frame.frame, 20, 20);
        release(frame.frame, 20, 20);
        // The click selected everything; End puts the caret after it.
        key(frame.frame, 0, VKEY_END);
    }
};
}  // namespace

TEST(TextEdit, ReturnOrFocusLossCommitsEscapeCancels) {
    struct Case {
        const char* name;
        std::function<void(EditScene&)> finish;
        std::string text;
        Events events;
    };
    // Committing tells begin, value 0 and end at once; escape restores "12" and tells nothing at
    // all, so starting an edit sends no begin.
    const std::vector<Case> cases = {
        {"return commits",
         [](EditScene& s) { key(s.frame.frame, 0, VKEY_RETURN); },
         "1234",
         {"begin 8", "value 8 0", "end 8"}},
        {"press elsewhere commits",
         [](EditScene& s) { press(s.frame.frame, 220, 20); },
         "1234",
         {"begin 8", "value 8 0", "end 8"}},
        {"escape cancels", [](EditScene& s) { key(s.frame.frame, 0, VKEY_ESCAPE); }, "12", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditScene s;
        ASSERT_EQ(s.frame->getFocusView(), s.edit);
        ASSERT_TRUE(s.edit->isBeingEdited());
        // key answers 1 when the typed character is taken.
        EXPECT_EQ(key(s.frame.frame, '3'), 1);
        key(s.frame.frame, '4');
        EXPECT_EQ(s.edit->getEditedText(), "1234");
        EXPECT_EQ(s.edit->getText(), "12");  // not committed yet
        c.finish(s);
        EXPECT_FALSE(s.edit->isBeingEdited());
        EXPECT_EQ(s.edit->getText(), c.text);
        EXPECT_EQ(s.listener.events, c.events);
        // Every way of finishing also gives up the focus, leaving the frame without a focus view.
        EXPECT_EQ(s.frame->getFocusView(), nullptr);
    }
}

TEST(TextEdit, TypingHandlesBackspaceShiftAndLeavesControlKeys) {
    EditScene s;
    // Backspaces work from the caret placed after the text, erasing 2 and then 1.
    key(s.frame.frame, 0, VKEY_BACK);
    key(s.frame.frame, 0, VKEY_BACK);
    key(s.frame.frame, 0, VKEY_BACK);  // nothing left to erase
    key(s.frame.frame, 'a', 0, MODIFIER_SHIFT);
    key(s.frame.frame, 0xE4);  // a-umlaut
    // A control-modified key is refused with -1 and adds nothing.
    EXPECT_EQ(key(s.frame.frame, 'z', 0, MODIFIER_CONTROL), -1);
    EXPECT_EQ(s.edit->getEditedText(), "A\xC3\xA4");
    // One backspace removes the whole last character, both bytes of it, not a single byte.
    key(s.frame.frame, 0, VKEY_BACK);
    EXPECT_EQ(s.edit->getEditedText(), "A");
}

namespace {
struct MenuScene {
    OffscreenFrame frame{CRect(0, 0, 300, 300)};
    RecordingListener listener;
    COptionMenu* menu;
    MenuScene() {
        // Tag -1; entries are "Preset:" at 0, a separator at 1, "A" at 2 and "b" at 3.
        menu = new COptionMenu(CRect(10, 10, 110, 30), &listener, -1);
        menu->addEntry("Preset:");
        menu->addSeparator();
        menu->addEntry("A");
        menu->addEntry("b");
        frame->addView(menu);
    }
    CPoint centreOf(int32_t index) const {
        // The open popup is the frame's modal view; with none, (-1, -1) is returned, a point
        // outside the 300 x 300 frame.
        auto* popup = dynamic_cast<GenericOptionMenu*>(frame->getModalView());
        return popup ? popup->getEntryRect(index).getCenter() : CPoint(-1, -1);
    }
};
}  // namespace

TEST(OptionMenu, IndicesWithAndWithoutSeparators) {
    MenuScene s;
    EXPECT_EQ(s.menu->getNbEntries(), 4);
    EXPECT_TRUE(s.menu->getEntry(1)->isSeparator());
    // Counting separators, 3 is "b"; without them "b" is at 2, and setCurrent(1, false) picks "A",
    // index 2 with separators.
    EXPECT_TRUE(s.menu->setCurrent(3, true));
    EXPECT_EQ(s.menu->getCurrentIndex(true), 3);
    EXPECT_EQ(s.menu->getCurrentIndex(false), 2);
    EXPECT_TRUE(s.menu->setCurrent(1, false));
    EXPECT_EQ(s.menu->getCurrentIndex(true), 2);
    EXPECT_FALSE(s.menu->setCurrent(9, true));
    EXPECT_EQ(s.menu->getEntry(9), nullptr);
    s.menu->removeAllEntry();
    EXPECT_EQ(s.menu->getNbEntries(), 0);
    EXPECT_EQ(s.menu->getCurrentIndex(true), 0);
}

TEST(OptionMenu, ChoosingAnEntryMakesItCurrentAndTellsTheListener) {
    MenuScene s;
    // The press needs no move or release events: the popup is open once the click is done.
    EXPECT_EQ(press(s.frame.frame, 50, 20), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    release(s.frame.frame, 50, 20);
    ASSERT_TRUE(s.menu->isPopupOpen());
    const CPoint b = s.centreOf(3);
    press(s.frame.frame, b.x, b.y);
    release(s.frame.frame, b.x, b.y);
    EXPECT_FALSE(s.menu->isPopupOpen());
    EXPECT_EQ(s.frame->getModalView(), nullptr);
    EXPECT_EQ(s.menu->getCurrentIndex(true), 3);
    EXPECT_EQ(s.menu->getCurrent()->getTitle(), "b");
    // The listener hears tag -1 and the chosen index, 3, which counts the separator.
    EXPECT_EQ(s.listener.events, (Events{"begin -1", "value -1 3", "end -1"}));
}

TEST(OptionMenu, SeparatorKeepsThePopupAndAPressOutsideClosesIt) {
    MenuScene s;
    press(s.frame.frame, 50, 20);
    const CPoint sep = s.centreOf(1);
    // A press on the separator selects nothing and leaves the popup open.
    press(s.frame.frame, sep.x, sep.y);
    EXPECT_TRUE(s.menu->isPopupOpen());
    press(s.frame.frame, 290, 290);
    EXPECT_FALSE(s.menu->isPopupOpen());
    // The outside press closes the popup with the current entry and the listener left unchanged.
    EXPECT_EQ(s.menu->getCurrentIndex(true), 0);
    EXPECT_TRUE(s.listener.events.empty());
    // Keyboard: down to the first selectable entry ("Preset:"), return.
    press(s.frame.frame, 50, 20);
    key(s.frame.frame, 0, VKEY_DOWN);
    key(s.frame.frame, 0, VKEY_RETURN);
    EXPECT_EQ(s.menu->getCurrentIndex(true), 0);
    EXPECT_FALSE(s.menu->isPopupOpen());
}
