// The kit's text field as a desktop field behaves: what each way of
// starting an edit or selecting leaves selected, shown by what typing then
// leaves in the field.
#include "kit_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VSTGUI;
using namespace kit_test;

namespace {

// Two fields as the editor's top bar has them: left aligned, inset by 5.
struct FieldScene {
    // The fields span x 10 to 110 and 150 to 350, y 10 to 32; every click goes to y 20, inside
    // both.
    OffscreenFrame frame{CRect(0, 0, 400, 60)};
    RecordingListener listener;
    CTextEdit* first;
    CTextEdit* field;
    explicit FieldScene(const std::string& text) {
        first = new CTextEdit(CRect(10, 10, 110, 32), &listener, 1, "first");
        field = new CTextEdit(CRect(150, 10, 350, 32), &listener, 2, text);
        for (CTextEdit* f : {first, field}) {
            f->setHoriAlign(kLeftText);
            f->setTextInset(CPoint(5, 0));
            frame->addView(f);
        }
    }
    // x in the frame of the boundary after the first n bytes of the field's text.
    double xAt(size_t n) const {
        auto measure = createMeasuringContext();
        measure->setFont(field->getFont());
        return 155 + measure->getStringWidth(field->getEditedText().substr(0, n));
    }
    // Presses (and releases) count times in a row at x, as the window
    // services flag a double and a triple click.
    void click(double x, int count = 1, int32_t modifiers = 0) {
        for (int i = 1; i <= count; ++i) {
            int32_t b = kLButton | modifiers;
            if (i >= 2) b |= kDoubleClick;
            if (i >= 3) b |= kTripleClick;
            press(frame.frame, x, 20, b);
            release(frame.frame, x, 20, b);
        }
    }
    void keys(uint8_t virt, int times = 1, uint8_t modifier = 0) {
        for (int i = 0; i < times; ++i) key(frame.frame, 0, virt, modifier);
    }
    // Capital letters are sent as their lowercase character with Shift held; every other character
    // is sent as it is.
    void type(const std::string& text) {
        for (char c : text) {
            const bool upper = c >= 'A' && c <= 'Z';
            key(frame.frame, upper ? c - 'A' + 'a' : c, 0, upper ? MODIFIER_SHIFT : 0);
        }
    }
};

}  // namespace

// Each case builds a fresh scene, and the typed text replaces whatever the gesture left selected.
// Return then commits, so getText must match the edited text.
TEST(TextEditSelection, EachGestureLeavesWhatTypingReplaces) {
    struct Case {
        const char* gesture;
        const char* text;
        std::function<void(FieldScene&)> act;
        const char* typed;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"a click into the field selects all", "Preset:", [](FieldScene& s) { s.click(s.xAt(3)); }, "Blue Cup",
         "Blue Cup"},
        {"Tab from the field before selects all", "Preset:",
         [](FieldScene& s) {
             // x 20 is inside the first field, so Tab moves from it to the second field.
             s.click(20);
             s.keys(VKEY_TAB);
         },
         "Blue Cup", "Blue Cup"},
        {"Shift+Tab from the field after (wrapping) selects all", "Preset:",
         [](FieldScene& s) {
             // Shift+Tab from the first field wraps round to the last, the field under test.
             s.click(20);
             s.keys(VKEY_TAB, 1, MODIFIER_SHIFT);
         },
         "Blue Cup", "Blue Cup"},
        {"a second click places the caret", "Warm look",
         [](FieldScene& s) {
             // The first click selects all; the second puts the caret at byte 4, after "Warm", so
             // typing inserts there.
             s.click(s.xAt(4));
             s.click(s.xAt(4));
         },
         "er", "Warmer look"},
        {"Shift+click extends from the caret", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(4));
             s.click(s.xAt(4));
             // With the caret at 4, a Shift+click at 9 selects " look", which the "!" replaces.
             s.click(s.xAt(9), 1, kShift);
         },
         "!", "Warm!"},
        {"a double click selects the word", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             // Byte 7 lies inside "look" (bytes 5 to 8), so the double click selects that word.
             s.click(s.xAt(7), 2);
         },
         "tone", "Warm tone"},
        {"a double click on a space selects the spaces", "Warm  look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             // The two spaces are bytes 4 and 5, and xAt(5) falls between them; the double click
             // selects both, and "-" replaces them.
             s.click(s.xAt(5), 2);
         },
         "-", "Warm-look"},
        {"a triple click selects all", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.click(s.xAt(7), 3);
         },
         "Cool", "Cool"},
        {"Ctrl+A selects all", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             // End collapses the selection first, so the selection typing replaces comes from
             // Ctrl+A alone.
             s.keys(VKEY_END);
             key(s.frame.frame, 'a', 0, MODIFIER_CONTROL);
         },
         "Cool", "Cool"},
        {"Right collapses the selection to its end", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.keys(VKEY_RIGHT);
         },
         " 2", "Warm look 2"},
        {"Left collapses the selection to its start", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.keys(VKEY_LEFT);
         },
         "A ", "A Warm look"},
        {"Shift+Left selects characters back from the caret", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.keys(VKEY_END);
             s.keys(VKEY_LEFT, 4, MODIFIER_SHIFT);
         },
         "tone", "Warm tone"},
        {"Shift+Right selects characters on", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.keys(VKEY_HOME);
             s.keys(VKEY_RIGHT, 5, MODIFIER_SHIFT);
         },
         "Cold ", "Cold look"},
        {"Shift+Home selects back to the start", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.keys(VKEY_END);
             s.keys(VKEY_LEFT, 5);
             // End then five steps left puts the caret at 4, after "Warm"; Shift+Home selects back
             // to 0.
             s.keys(VKEY_HOME, 1, MODIFIER_SHIFT);
         },
         "Cool", "Cool look"},
        {"Shift+End selects on to the end", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.keys(VKEY_HOME);
             s.keys(VKEY_RIGHT, 4);
             s.keys(VKEY_END, 1, MODIFIER_SHIFT);
         },
         "er", "Warmer"},
        {"Shift+Up and Shift+Down act as Shift+Home and Shift+End", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.keys(VKEY_HOME);
             s.keys(VKEY_RIGHT, 4);
             // From caret 4, Shift+Down selects to the end, and Shift+Up then reaches back to the
             // start, leaving "Warm" selected.
             s.keys(VKEY_DOWN, 1, MODIFIER_SHIFT);
             s.keys(VKEY_UP, 1, MODIFIER_SHIFT);
         },
         "Hot", "Hot look"},
        {"Backspace removes the selection", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.keys(VKEY_BACK);
         },
         "x", "x"},
        {"Delete removes the character after the caret", "Warm look",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.keys(VKEY_HOME);
             s.keys(VKEY_DELETE);
         },
         "F", "Farm look"},
        {"steps go over whole characters", "Gr\xC3\xBCn",
         [](FieldScene& s) {
             s.click(s.xAt(2));
             s.keys(VKEY_END);
             // From the end, two Shift+Left steps select everything after "Gr", so typing "au"
             // leaves "Grau".
             s.keys(VKEY_LEFT, 2, MODIFIER_SHIFT);
         },
         "au", "Grau"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        FieldScene s(c.text);
        c.act(s);
        // Both must hold, or the typed keys would not reach the field under test.
        ASSERT_EQ(s.frame->getFocusView(), s.field);
        ASSERT_TRUE(s.field->isBeingEdited());
        s.type(c.typed);
        EXPECT_EQ(s.field->getEditedText(), c.result);
        s.keys(VKEY_RETURN);
        EXPECT_EQ(s.field->getText(), c.result);
    }
}

TEST(TextEditSelection, TabCommitsTheFieldItLeavesAndSkipsFieldsThatCannotTakeIt) {
    FieldScene s("Preset:");
    s.click(20);
    s.type("X");
    // Once the second field ignores the mouse, Tab cannot stop there and wraps back to the first.
    s.field->setMouseEnabled(false);
    s.keys(VKEY_TAB);
    // The only field left that Tab may visit is the first: it comes back to
    // it, committed and with everything selected.
    EXPECT_EQ(s.first->getText(), "X");
    EXPECT_EQ(s.frame->getFocusView(), s.first);
    // Everything is selected: the one-byte text "X" runs from 0 to 1.
    EXPECT_EQ(s.first->getSelectionStart(), 0u);
    EXPECT_EQ(s.first->getSelectionEnd(), 1u);
    // Only the first field's edit is reported, once, with tag 1.
    EXPECT_EQ(s.listener.events, (std::vector<std::string>{"begin 1", "value 1 0", "end 1"}));
}

TEST(TextEditSelection, TheSelectionIsDrawnAndALongTextScrollsToTheCaret) {
    FieldScene s("Warm look");
    s.field->setBackColor(CColor(38, 38, 38, 255));
    // One point past the boundary after the first byte, inside the text at y 14.
    const double inSelection = s.xAt(1) + 1;
    auto shown = [&](double x) { return pixelAt(renderView(s.frame.frame), int(x), 14); };
    const CColor before = shown(inSelection);
    s.click(s.xAt(1));
    const CColor selected = shown(inSelection);
    EXPECT_NE(selected, before) << "all of the text is highlighted";
    s.keys(VKEY_END);
    EXPECT_EQ(shown(inSelection), before) << "nothing is once the caret moved";
    // Typing past the right edge keeps the caret, after the last character,
    // inside the field.
    s.type(" with a long name that does not fit");
    const std::string text = s.field->getEditedText();
    auto measure = createMeasuringContext();
    measure->setFont(s.field->getFont());
    ASSERT_GT(measure->getStringWidth(text), 190);
    // x 345 is near the field's right edge at 350; the caret landing after the last byte shows the
    // field has scrolled to the end.
    s.click(345);
    EXPECT_EQ(s.field->getCaret(), text.size()) << "the right edge shows the end of the text";
    s.keys(VKEY_HOME);
    // After Home the field has scrolled back, so xAt, measured from the unscrolled start, again
    // hits byte 4.
    s.click(s.xAt(4));
    EXPECT_EQ(s.field->getCaret(), 4u) << "after Home the start is in view again";
}

// Leaving a field whose text did not change is no edit: the listener hears
// nothing, whichever way the field is left. A changed text is reported once.
TEST(TextEditSelection, LeavingAnUnchangedFieldReportsNothing) {
    struct Case {
        const char* gesture;
        std::function<void(FieldScene&)> act;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"Return", [](FieldScene& s) { s.keys(VKEY_RETURN); }, {}},
        {"keypad Enter", [](FieldScene& s) { s.keys(VKEY_ENTER); }, {}},
        {"Tab", [](FieldScene& s) { s.keys(VKEY_TAB); }, {}},
        {"Shift+Tab", [](FieldScene& s) { s.keys(VKEY_TAB, 1, MODIFIER_SHIFT); }, {}},
        {"a click elsewhere", [](FieldScene& s) { s.click(380); }, {}},
        {"a click into the other field", [](FieldScene& s) { s.click(20); }, {}},
        {"typed and taken back",
         [](FieldScene& s) {
             s.keys(VKEY_END);
             s.type("x");
             // Backspace takes the typed "x" back, so the committed text equals the original and
             // nothing is reported.
             s.keys(VKEY_BACK);
             s.keys(VKEY_RETURN);
         },
         {}},
        {"a changed text",
         [](FieldScene& s) {
             s.keys(VKEY_END);
             s.type("5");
             s.keys(VKEY_RETURN);
         },
         {"begin 2", "value 2 0", "end 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        FieldScene s("58.8");
        s.click(s.xAt(2));
        ASSERT_TRUE(s.field->isBeingEdited());
        // The click that started the edit may already have been heard, so only what the act
        // produces is compared.
        s.listener.clear();
        c.act(s);
        EXPECT_FALSE(s.field->isBeingEdited());
        EXPECT_EQ(s.listener.events, c.heard);
        // An unchanged field keeps "58.8"; the one change appends "5", giving "58.85".
        EXPECT_EQ(s.field->getText(), c.heard.empty() ? "58.8" : "58.85");
    }
}
