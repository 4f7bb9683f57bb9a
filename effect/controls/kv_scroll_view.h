#pragma once
// The preview's scroll view: zoom by keyboard and wheel, scrolling by
// dragging the image with the left button, and the eyedropper magnifier,
// which renders the content offscreen, averages the 5 x 5 pixels under its
// position and draws them enlarged beside it.

#include "vstgui/scroll.h"

namespace kv1 {

// What the scroll view asks of its content (its first child).
class CKVScrollViewContentView {
public:
    // The content's natural rectangle (0, 0, width, height) in pixels.
    virtual VSTGUI::CRect getContentRect() = 0;
    // True while the magnifier is off.
    virtual void setContentFlag(bool on) = 0;
};

class CKVScrollView : public VSTGUI::CScrollView, public VSTGUI::IKeyboardHook {
public:
    CKVScrollView(const VSTGUI::CRect& size, const VSTGUI::CRect& containerSize, VSTGUI::int32 style,
                  VSTGUI::CCoord scrollbarWidth = 16, VSTGUI::CBitmap* background = nullptr);
    CKVScrollView(const CKVScrollView& other) = delete;
    ~CKVScrollView() override;

    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalid = true) override;
    bool attached(VSTGUI::CView* parent) override;
    bool removed(VSTGUI::CView* parent) override;

    virtual void setMagnifierEnabled(bool on);
    virtual void setMagnifierPosition(const VSTGUI::CPoint& p);
    // The keyboard hook's overloads must not hide the view's own key handlers.
    using VSTGUI::CScrollView::onKeyDown;
    using VSTGUI::CScrollView::onKeyUp;
    VSTGUI::int32 onKeyDown(const VSTGUI::VstKeyCode& code, VSTGUI::CFrame* frame) override;
    VSTGUI::int32 onKeyUp(const VSTGUI::VstKeyCode& code, VSTGUI::CFrame* frame) override;

    void applyZoom();

    VSTGUI::CPoint magnifierPosition{-1, -1};
    double zoom = 0.0;
    VSTGUI::CPoint previousMagnifierPosition{-1, -1};
    VSTGUI::CColor pickedColor{255, 255, 255, 255};
    float savedHorizontalValue = 0.5f, savedVerticalValue = 0.5f;
    float dragStartHorizontal = 0, dragStartVertical = 0;
    VSTGUI::CPoint dragStart;
    bool magnifierEnabled = false;
    VSTGUI::SharedPointer<VSTGUI::COffscreenContext> offscreen;

    // The 25 samples of the last draw, in row order.
    const VSTGUI::CColor* samples() const { return sampleColors; }

protected:
    // The content keeps the place the bars' values give it: centred on an
    // axis where it is smaller than the visible area.
    void applyScrollbarValues() override;

private:
    VSTGUI::CView* contentView() const;
    CKVScrollViewContentView* content() const;
    void remakeOffscreen(VSTGUI::CFrame* frame, const VSTGUI::CRect& rect);
    // Moves a bar to a new value as the kit's own drag does.
    void moveBar(VSTGUI::CScrollbar* bar, float value);
    VSTGUI::CColor sampleColors[25];
};

}  // namespace kv1
