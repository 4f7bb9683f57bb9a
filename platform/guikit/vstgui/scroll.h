// Scroll view and scroll bars of the GUI kit.
//
// A CScrollView shows a window onto a container of the container size. Its
// scroll bars hold values 0..1: 0 shows the top or left end, 1 the other end.
// Scrolling moves the children's rectangles (a child at (0, 0) of a content
// scrolled by (dx, dy) sits at (-dx, -dy)). With kAutoHideScrollbars a bar is
// hidden while the content fits along its axis.
#pragma once

#include "vstgui/controls.h"

namespace VSTGUI {

class CScrollbar : public CControl {
public:
    enum ScrollDirection { kHorizontal, kVertical };

    CScrollbar(const CRect& size, IControlListener* listener, int32_t tag, ScrollDirection direction,
               const CRect& scrollSize);

    ScrollDirection getDirection() const { return direction; }
    void setScrollSize(const CRect& r);
    const CRect& getScrollSize() const { return scrollSize; }
    // Fraction of the content that is visible, 0..1.
    void setVisibleFraction(float f) {
        visibleFraction = f;
        setDirty(true);
    }
    float getVisibleFraction() const { return visibleFraction; }
    void setFrameColor(const CColor& c) {
        frameColor = c;
        setDirty(true);
    }
    const CColor& getFrameColor() const { return frameColor; }
    void setBackgroundColor(const CColor& c) {
        backgroundColor = c;
        setDirty(true);
    }
    const CColor& getBackgroundColor() const { return backgroundColor; }
    void setScrollerColor(const CColor& c) {
        scrollerColor = c;
        setDirty(true);
    }
    const CColor& getScrollerColor() const { return scrollerColor; }
    // The scroller's rectangle for the current value, in the bar's parent's
    // coordinates.
    CRect getScrollerRect() const;
    // Re-reads the value after it was set directly.
    void onVisualChange() { setDirty(true); }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    CView* newCopy() const override { return new CScrollbar(*this); }

private:
    ScrollDirection direction;
    CRect scrollSize;
    float visibleFraction = 1.f;
    CColor frameColor = kBlackCColor;
    CColor backgroundColor{40, 40, 40, 255};
    CColor scrollerColor{120, 120, 120, 255};
    CPoint dragStart;
    float dragStartValue = 0.f;
    bool dragging = false;
};

class CScrollView : public CViewContainer, public IControlListener {
public:
    enum Style : int32_t {
        kHorizontalScrollbar = 1 << 0,
        kVerticalScrollbar = 1 << 1,
        kDontDrawFrame = 1 << 2,
        kAutoDragScrolling = 1 << 4,
        kAutoHideScrollbars = 1 << 6,
    };
    enum ActiveScrollbar : int32_t { kHorizontalScrollbarActive = 1, kVerticalScrollbarActive = 2 };

    CScrollView(const CRect& size, const CRect& containerSize, int32_t style, CCoord scrollbarWidth = 16,
                CBitmap* background = nullptr);
    ~CScrollView() override;

    // Children go into the scrolled content.
    bool addView(CView* view) override;
    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;
    CView* getView(uint32_t index) const override;
    uint32_t getNbViews() const override;

    virtual void setContainerSize(const CRect& cs, bool keepVisibleArea = false);
    const CRect& getContainerSize() const { return containerSize; }
    void setScrollbarWidth(CCoord width);
    CCoord getScrollbarWidth() const { return scrollbarWidth; }
    CScrollbar* getHorizontalScrollbar() const { return hsb; }
    CScrollbar* getVerticalScrollbar() const { return vsb; }
    int32_t getActiveScrollbars() const { return activeScrollbars; }
    int32_t getStyle() const { return style; }
    void setStyle(int32_t s);
    // The scrolled content's area inside the view (view minus bars).
    CRect getVisibleContentArea() const;
    // Current scroll offset: how far the content is moved left and up.
    CPoint getScrollOffset() const { return scrollOffset; }
    // Scrolls so that the rectangle (content coordinates) is visible.
    void makeRectVisible(const CRect& rect);
    void resetScrollOffset();

    void setBackgroundColor(const CColor& color) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    void valueChanged(CControl* control) override;
    CView* newCopy() const override { return nullptr; }

    // The container that holds the content (first child of the scroll view).
    CViewContainer* getScrollContainer() const { return sc; }

protected:
    void recalculateSubViews();
    // Places the content for the bars' values; a scroll view that places its
    // content itself overrides it.
    virtual void applyScrollbarValues();

private:
    CViewContainer* sc = nullptr;
    CScrollbar* hsb = nullptr;
    CScrollbar* vsb = nullptr;
    CRect containerSize;
    int32_t style;
    CCoord scrollbarWidth;
    int32_t activeScrollbars = 0;
    CPoint scrollOffset;
    bool inRecalculate = false;
};

}  // namespace VSTGUI
