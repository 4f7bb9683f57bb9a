// Scroll position of a scroll view: scroll bar values move the content, bars
// hide while the content fits, wheel and drag scroll.
#include "kit_fixtures.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace kit_test;

namespace {
struct ScrollScene {
    OffscreenFrame frame{CRect(0, 0, 300, 200)};
    CScrollView* scroll;
    CView* content;
    // A 200 x 100 view (12-point bars) onto a content of the given size.
    ScrollScene(const CRect& contentSize, int32_t style) {
        scroll = new CScrollView(CRect(50, 50, 250, 150), contentSize, style, 12);
        content = new CView(contentSize);
        scroll->addView(content);
        frame->addView(scroll);
    }
};
const int32_t kBoth = CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar;
}  // namespace

TEST(ScrollView, ChildrenAreTheContentAndBarsShowWhereTheContentDoesNotFit) {
    struct Case {
        const char* name;
        CRect content;
        int32_t style;
        int32_t active;
        CRect visible;
    };
    const std::vector<Case> cases = {
        {"fits, bars hidden", CRect(0, 0, 150, 80), kBoth | CScrollView::kAutoHideScrollbars, 0, CRect(0, 0, 200, 100)},
        {"fits, bars kept", CRect(0, 0, 150, 80), kBoth, 3, CRect(0, 0, 188, 88)},
        {"taller only", CRect(0, 0, 150, 400), kBoth | CScrollView::kAutoHideScrollbars, 2, CRect(0, 0, 188, 100)},
        {"taller, and then too wide for the narrowed view", CRect(0, 0, 195, 400),
         kBoth | CScrollView::kAutoHideScrollbars, 3, CRect(0, 0, 188, 88)},
        {"vertical bar only", CRect(0, 0, 500, 400), CScrollView::kVerticalScrollbar, 2, CRect(0, 0, 188, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollScene s(c.content, c.style);
        EXPECT_EQ(s.scroll->getNbViews(), 1u);
        EXPECT_EQ(s.scroll->getView(0), s.content);
        EXPECT_EQ(s.scroll->getActiveScrollbars(), c.active);
        EXPECT_EQ(s.scroll->getVisibleContentArea(), c.visible);
        if (CScrollbar* v = s.scroll->getVerticalScrollbar()) {
            EXPECT_EQ(v->isVisible(), (c.active & CScrollView::kVerticalScrollbarActive) != 0);
        }
    }
}

TEST(ScrollView, BarValuesSetTheScrollPosition) {
    ScrollScene s(CRect(0, 0, 400, 300), kBoth);
    // Visible 188 x 88: 212 and 212 points to scroll.
    struct Case {
        float h, v;
        CRect expected;
    };
    for (const Case& c : std::vector<Case>{{0.5f, 0, CRect(-106, 0, 294, 300)},
                                           {1, 1, CRect(-212, -212, 188, 88)},
                                           {0, 0.25f, CRect(0, -53, 400, 247)},
                                           {0, 0, CRect(0, 0, 400, 300)}}) {
        s.scroll->getHorizontalScrollbar()->setValue(c.h);
        s.scroll->valueChanged(s.scroll->getHorizontalScrollbar());
        s.scroll->getVerticalScrollbar()->setValue(c.v);
        s.scroll->valueChanged(s.scroll->getVerticalScrollbar());
        EXPECT_EQ(s.content->getViewSize(), c.expected) << c.h << "," << c.v;
        EXPECT_EQ(s.content->getMouseableArea(), c.expected);
    }
    // Content that shrinks to fit goes back to the origin.
    s.scroll->getVerticalScrollbar()->setValue(1);
    s.scroll->valueChanged(s.scroll->getVerticalScrollbar());
    s.scroll->setContainerSize(CRect(0, 0, 400, 50));
    EXPECT_EQ(s.content->getViewSize().top, 0);
}

TEST(ScrollView, WheelAndScrollerDragScroll) {
    ScrollScene s(CRect(0, 0, 150, 400), CScrollView::kVerticalScrollbar);
    // The content ignores the wheel, so the view scrolls: one step down.
    EXPECT_TRUE(s.frame->onWheel(CPoint(100, 100), kMouseWheelAxisY, -1.f, 0));
    const float afterWheel = s.scroll->getVerticalScrollbar()->getValue();
    EXPECT_GT(afterWheel, 0.f);
    EXPECT_LT(s.content->getViewSize().top, 0);
    // Dragging the scroller to the bottom end: bar at x 238..250 of the frame.
    const CRect scroller = s.scroll->getVerticalScrollbar()->getScrollerRect();
    const double x = 50 + scroller.getCenter().x, y = 50 + scroller.getCenter().y;
    EXPECT_EQ(press(s.frame.frame, x, y), kMouseEventHandled);
    move(s.frame.frame, x, y + 500);
    release(s.frame.frame, x, y + 500);
    EXPECT_FLOAT_EQ(s.scroll->getVerticalScrollbar()->getValue(), 1.f);
    EXPECT_EQ(s.content->getViewSize().top, -300);
    // A press on the content reaches the content, shifted by the scroll.
    EXPECT_EQ(s.frame->getViewAt(CPoint(100, 100), true), s.content);
}
