// Which view gets a press, a move, a release and a key: the routing rules the
// editor relies on (observers first, topmost view takes the press, hooks
// before the focus view).
#include "kit_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;
using namespace kit_test;

namespace {

// Shared by every probe, observer and hook in this file so that one ordered list shows who saw an
// event and in what order; the Scene constructor clears it, so each case starts empty.
std::vector<std::string> journal;

// Records each mouse callback under its name; a press also records the point it receives, which
// the cases show in the coordinates of the containing panel (a frame press at 170,120 arrives as
// 70,20 because the panel starts at 100,100).
class ProbeView : public CView {
public:
    ProbeView(const std::string& name, const CRect& r, CMouseEventResult answer = kMouseEventHandled)
        : CView(r), name(name), answer(answer) {}
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override {
        journal.push_back(name + " down " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        // Returning the configured answer lets a case make the top view decline a press it still
        // receives, which shows that declining does not pass the press down.
        return answer;
    }
    CMouseEventResult onMouseMoved(CPoint&, const CButtonState&) override {
        journal.push_back(name + " moved");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override {
        journal.push_back(name + " up");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override {
        journal.push_back(name + " entered");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override {
        journal.push_back(name + " exited");
        return kMouseEventHandled;
    }
    int32_t onKeyDown(VstKeyCode&) override {
        journal.push_back(name + " key");
        // Defaults to 1 (used); the key cases set -1 to make the focus view leave the key unused.
        return keyAnswer;
    }
    std::string name;
    CMouseEventResult answer;
    int32_t keyAnswer = 1;
};

// Logs each press it is shown and returns a chosen answer; it can unregister itself from inside
// the callback, while the frame is still walking its observers.
class Observer : public IMouseObserver {
public:
    Observer(const std::string& name, CMouseEventResult answer) : name(name), answer(answer) {}
    void onMouseEntered(CView*, CFrame*) override {}
    void onMouseExited(CView*, CFrame*) override {}
    CMouseEventResult onMouseDown(CFrame* frame, const CPoint&, const CButtonState&) override {
        journal.push_back(name + " observed");
        // The removal happens during the frame's walk over the observers, and the self-removal
        // test checks that the next observer still runs.
        if (unregisterSelf) frame->unregisterMouseObserver(this);
        return answer;
    }
    std::string name;
    CMouseEventResult answer;
    bool unregisterSelf = false;
};

// Logs each key down and returns a chosen answer; toRemove lets it unregister another hook while
// the frame is walking the hooks.
class Hook : public IKeyboardHook {
public:
    Hook(const std::string& name, int32_t answer) : name(name), answer(answer) {}
    int32_t onKeyDown(const VstKeyCode&, CFrame* frame) override {
        journal.push_back(name + " hook");
        if (toRemove) frame->unregisterKeyboardHook(toRemove);
        return answer;
    }
    // Returns -1, the value the key cases treat as not used.
    int32_t onKeyUp(const VstKeyCode&, CFrame*) override { return -1; }
    std::string name;
    int32_t answer;
    IKeyboardHook* toRemove = nullptr;
};

// A panel at (100, 100) holding two overlapping views, and a view beside it.
struct Scene {
    OffscreenFrame frame{CRect(0, 0, 400, 300)};
    // In frame coordinates; the rectangles of its children below are relative to this panel.
    CViewContainer* panel = new CViewContainer(CRect(100, 100, 300, 200));
    // Panel x 0 to 100; above covers 50 to 150, so the two overlap at panel x 50 to 100, which is
    // frame x 150 to 200 and frame y 100 to 150.
    ProbeView* below = new ProbeView("below", CRect(0, 0, 100, 50));
    ProbeView* above = new ProbeView("above", CRect(50, 0, 150, 50));
    // Added straight to the frame at frame 10,10 to 60,60, well clear of the panel.
    ProbeView* side = new ProbeView("side", CRect(10, 10, 60, 60));
    Scene() {
        journal.clear();
        panel->addView(below);
        // Added after below, so above is the topmost of the two where they overlap.
        panel->addView(above);
        frame->addView(panel);
        frame->addView(side);
    }
};

}  // namespace

TEST(EventRouting, PressGoesToTheTopmostEligibleViewOnly) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> setup;
        double x, y;
        std::vector<std::string> expected;
        CMouseEventResult result;
    };
    // Worked points: 170,120 is panel 70,20, inside both children, so above takes it; 120,120 is
    // panel 20,20, inside below only; 280,180 is panel 180,80, below both children and right of
    // them. In the mouseable-area case, 70 lies outside the 140 to 150 strip, so the press falls
    // through to below.
    const std::vector<Case> cases = {
        {"overlap goes to the view added last", [](Scene&) {}, 170, 120, {"above down 70,20"}, kMouseEventHandled},
        {"outside the top view reaches the lower one",
         [](Scene&) {},
         120,
         120,
         {"below down 20,20"},
         kMouseEventHandled},
        {"hidden top view lets the press through",
         [](Scene& s) { s.above->setVisible(false); },
         170,
         120,
         {"below down 70,20"},
         kMouseEventHandled},
        {"mouse-disabled top view lets the press through",
         [](Scene& s) { s.above->setMouseEnabled(false); },
         170,
         120,
         {"below down 70,20"},
         kMouseEventHandled},
        {"a top view that ignores the press still takes it",
         [](Scene& s) { s.above->answer = kMouseEventNotHandled; },
         170,
         120,
         {"above down 70,20"},
         kMouseEventNotHandled},
        {"mouseable area narrower than the view decides",
         [](Scene& s) { s.above->setMouseableArea(CRect(140, 0, 150, 50)); },
         170,
         120,
         {"below down 70,20"},
         kMouseEventHandled},
        {"empty panel area reaches nobody", [](Scene&) {}, 280, 180, {}, kMouseEventNotHandled},
        {"hidden panel hides its children",
         [](Scene& s) { s.panel->setVisible(false); },
         170,
         120,
         {},
         kMouseEventNotHandled},
        {"frame coordinates of a top-level view", [](Scene&) {}, 20, 30, {"side down 20,30"}, kMouseEventHandled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Scene for each case keeps one case's setup from leaking into the next.
        Scene s;
        c.setup(s);
        // The frame passes on the result of the view that took the press, or reports not handled
        // when no view took it.
        EXPECT_EQ(press(s.frame.frame, c.x, c.y), c.result);
        EXPECT_EQ(journal, c.expected);
    }
}

// The view that takes a press keeps the moves and the release that follow, even when the pointer
// is over another view.
TEST(EventRouting, MovesAndReleaseFollowTheViewThatTookThePress) {
    Scene s;
    press(s.frame.frame, 170, 120);
    move(s.frame.frame, 20, 20);  // over "side", but the drag stays with "above"
    release(s.frame.frame, 20, 20);
    // No button is held here, so this move is a hover over side after the release.
    move(s.frame.frame, 25, 25, 0);
    // Guards the journal[0] access below.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "above down 70,20");
    // Moves while pressed go to the pressed view; enter/exit follow the pointer.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "above moved"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "above up"), journal.end());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "side moved"), 0);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "side entered"), journal.end());
}

// Observers get the press before any view, in the order they were registered; the first one that
// handles the press ends the dispatch.
TEST(EventRouting, ObserversSeeThePressFirstAndAHandlingOneStopsIt) {
    struct Case {
        const char* name;
        CMouseEventResult first, second;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"neither handles",
         kMouseEventNotHandled,
         kMouseEventNotHandled,
         {"one observed", "two observed", "side down 20,20"}},
        {"first handles", kMouseEventHandled, kMouseEventNotHandled, {"one observed"}},
        {"second handles", kMouseEventNotHandled, kMouseEventHandled, {"one observed", "two observed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        Observer one("one", c.first), two("two", c.second);
        s.frame->registerMouseObserver(&one);
        s.frame->registerMouseObserver(&two);
        // Each expected list has "one observed" only once, which shows the repeated registration
        // adds no second entry.
        s.frame->registerMouseObserver(&one);  // a second registration changes nothing
        press(s.frame.frame, 20, 20);
        EXPECT_EQ(journal, c.expected);
        // Unregisters the observers because they are locals declared after Scene and are destroyed
        // before its frame.
        s.frame->unregisterMouseObserver(&one);
        s.frame->unregisterMouseObserver(&two);
    }
}

// Observer one removes itself during the first press; two still sees that same press, and only two
// sees the second press.
TEST(EventRouting, ObserverThatUnregistersItselfDuringThePressIsGoneAfterward) {
    Scene s;
    Observer one("one", kMouseEventNotHandled), two("two", kMouseEventNotHandled);
    one.unregisterSelf = true;
    s.frame->registerMouseObserver(&one);
    s.frame->registerMouseObserver(&two);
    press(s.frame.frame, 20, 20);
    release(s.frame.frame, 20, 20);
    EXPECT_EQ(journal, (std::vector<std::string>{"one observed", "two observed", "side down 20,20", "side up"}));
    journal.clear();
    press(s.frame.frame, 20, 20);
    EXPECT_EQ(journal, (std::vector<std::string>{"two observed", "side down 20,20"}));
    s.frame->unregisterMouseObserver(&two);
}

// A hook or the focus view uses a key by returning something other than -1; the first one that
// uses it stops the walk, and its value becomes the frame's result.
TEST(EventRouting, KeyboardHooksRunInOrderBeforeTheFocusView) {
    struct Case {
        const char* name;
        int32_t first, second, focusAnswer;
        std::vector<std::string> expected;
        int32_t result;
    };
    const std::vector<Case> cases = {
        {"nobody uses it", -1, -1, -1, {"h1 hook", "h2 hook", "side key"}, -1},
        {"focus view uses it", -1, -1, 1, {"h1 hook", "h2 hook", "side key"}, 1},
        {"first hook uses it", 1, -1, 1, {"h1 hook"}, 1},
        {"second hook uses it", -1, 1, 1, {"h1 hook", "h2 hook"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        Hook h1("h1", c.first), h2("h2", c.second);
        s.frame->registerKeyboardHook(&h1);
        s.frame->registerKeyboardHook(&h2);
        s.side->keyAnswer = c.focusAnswer;
        // The key only reaches side because side is the focus view.
        s.frame->setFocusView(s.side);
        EXPECT_EQ(key(s.frame.frame, 'a'), c.result);
        EXPECT_EQ(journal, c.expected);
        s.frame->unregisterKeyboardHook(&h1);
        s.frame->unregisterKeyboardHook(&h2);
    }
}

// h1 unregisters h2 while the frame is walking the hooks.
TEST(EventRouting, HookRemovedDuringTheWalkIsSkippedNotShifted) {
    Scene s;
    Hook h1("h1", -1), h2("h2", -1), h3("h3", -1);
    h1.toRemove = &h2;
    s.frame->registerKeyboardHook(&h1);
    s.frame->registerKeyboardHook(&h2);
    s.frame->registerKeyboardHook(&h3);
    key(s.frame.frame, 'a');
    // h2 is skipped and h3 still runs: the removal only marked h2's entry.
    EXPECT_EQ(journal, (std::vector<std::string>{"h1 hook", "h3 hook"}));
    journal.clear();
    h1.toRemove = nullptr;
    key(s.frame.frame, 'a');
    // The second key shows that h2 stays removed after the walk during which it was removed.
    EXPECT_EQ(journal, (std::vector<std::string>{"h1 hook", "h3 hook"}));
    s.frame->unregisterKeyboardHook(&h1);
    s.frame->unregisterKeyboardHook(&h3);
}

// A press gives focus to the view that takes it when that view wants focus, and clears focus
// otherwise, including a press where there is no view.
TEST(EventRouting, PressMovesTheFocusToTheViewThatWantsIt) {
    Scene s;
    s.side->setWantsFocus(true);
    press(s.frame.frame, 20, 20);
    release(s.frame.frame, 20, 20);
    EXPECT_EQ(s.frame->getFocusView(), s.side);
    // A press on a view that does not want focus clears the focus that side held.
    press(s.frame.frame, 170, 120);  // "above" does not want focus
    release(s.frame.frame, 170, 120);
    EXPECT_EQ(s.frame->getFocusView(), nullptr);
    press(s.frame.frame, 20, 20);
    // There is no release between this press and the previous one; the press on an empty area
    // still clears focus.
    press(s.frame.frame, 390, 290);  // empty frame area
    EXPECT_EQ(s.frame->getFocusView(), nullptr);
}

TEST(EventRouting, RemovedViewIsForgottenByTheFrame) {
    Scene s;
    s.side->setWantsFocus(true);
    press(s.frame.frame, 20, 20);
    ASSERT_EQ(s.frame->getFocusView(), s.side);
    // Removing the view drops both the focus and the press the frame had recorded for it.
    s.frame->removeView(s.side);
    EXPECT_EQ(s.frame->getFocusView(), nullptr);
    // The pressed view is gone: the release reaches nobody and does not crash.
    EXPECT_EQ(release(s.frame.frame, 20, 20), kMouseEventNotHandled);
}
