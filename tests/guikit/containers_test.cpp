// Containers: when an auto-layout container lays out its children, and what
// a container owns.
#include "kit_fixtures.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace kit_test;

namespace {
// Places its children side by side, 4 points apart, and counts the layouts.
class Row : public CAutoLayoutContainerView {
public:
    using CAutoLayoutContainerView::CAutoLayoutContainerView;
    // Called for each layout; every child keeps its width and height, moves to y 0 at the running
    // x, and the next child starts 4 points past its right edge.
    void layoutViews() override {
        ++layouts;
        CCoord x = 0;
        for (uint32_t i = 0; i < getNbViews(); ++i) {
            CView* v = getView(i);
            v->setViewSize(CRect(x, 0, x + v->getWidth(), v->getHeight()));
            x += v->getWidth() + 4;
        }
    }
    int layouts = 0;
};

class Counted : public CView {
public:
    // Raises the shared counter on construction and lowers it in the destructor, so the test sees
    // exactly when a container destroys a child.
    Counted(const CRect& r, int& alive) : CView(r), alive(alive) { ++alive; }
    ~Counted() override { --alive; }
    int& alive;
};
}  // namespace

TEST(AutoLayoutContainer, LaysOutWhenAttachedResizedOrItsChildrenChange) {
    OffscreenFrame frame(CRect(0, 0, 300, 100));
    auto* row = new Row(CRect(0, 0, 300, 40));
    row->addView(new CView(CRect(50, 0, 70, 10)));
    EXPECT_EQ(row->layouts, 0);  // not attached yet
    // Attaching to the frame lays out once, moving the child added at x 50 to x 0.
    frame->addView(row);
    EXPECT_EQ(row->layouts, 1);
    EXPECT_EQ(row->getView(0)->getViewSize().left, 0);
    auto* second = new CView(CRect(0, 0, 30, 10));
    row->addView(second);
    EXPECT_EQ(row->layouts, 2);
    // The first child, 20 wide, spans 0..20, so the second starts at 20 + 4 = 24.
    EXPECT_EQ(second->getViewSize().left, 24);
    row->setViewSize(CRect(0, 0, 200, 40));
    EXPECT_EQ(row->layouts, 3);
    row->removeView(second);
    EXPECT_EQ(row->layouts, 4);
}

TEST(ViewContainer, ReleasesItsChildrenWhenRemovedOrDestroyed) {
    int alive = 0;
    {
        auto container = owned(new CViewContainer(CRect(0, 0, 100, 100)));
        auto* a = new Counted(CRect(0, 0, 10, 10), alive);
        auto* b = new Counted(CRect(0, 0, 10, 10), alive);
        container->addView(a);
        container->addView(b);
        EXPECT_FALSE(container->addView(a));  // once only
        EXPECT_EQ(alive, 2);
        container->removeView(a);
        EXPECT_EQ(alive, 1);
        b->remember();
        container->removeView(b, false);  // kept by the caller
        EXPECT_EQ(alive, 1);
        container->addView(b);
        // Dropping the extra reference after re-adding leaves b to the container, whose release at
        // the end of the scope destroys it and brings the count to 0.
        b->forget();
    }
    EXPECT_EQ(alive, 0);
}
