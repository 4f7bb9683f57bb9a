/*
 * A scrollbar control and a scroll view that uses it. The scroll view keeps an inner container
 * holding every child added through it, plus optional horizontal and vertical bars whose listener
 * is the scroll view itself. Bar values run from 0 to 1 as fractions of how far the content
 * overhangs the visible area. applyScrollbarValues turns those fractions into a pixel offset and
 * shifts the inner container's children by the change. recalculateSubViews picks which bars show
 * and lays out the container and bars, and it runs again after the size, content size, style or
 * bar width changes.
 */
#include "vstgui/scroll.h"

#include <algorithm>

namespace VSTGUI {

// ---------------------------------------------------------------- CScrollbar

CScrollbar::CScrollbar(const CRect& size, IControlListener* l, int32_t t, ScrollDirection d, const CRect& s)
    : CControl(size, l, t), direction(d), scrollSize(s) {
    // The bar never takes the keyboard focus; only mouse presses, drags and the wheel move it.
    setWantsFocus(false);
}

void CScrollbar::setScrollSize(const CRect& r) {
    scrollSize = r;
    setDirty(true);
}

CRect CScrollbar::getScrollerRect() const {
    const bool h = direction == kHorizontal;
    const CCoord length = h ? getWidth() : getHeight();
    // The scroller's length is the track length times the visible fraction (capped at 1), at least
    // 8 pixels but never longer than the track. Example: a 200-pixel track showing a quarter gives
    // 50, and value 0.5 starts it at (200-50)*0.5 = 75.
    const CCoord scroller = std::min(length, std::max<CCoord>(8, length * std::min(1.f, visibleFraction)));
    const CCoord start = (length - scroller) * getValueNormalized();
    CRect r = size;
    if (h) {
        r.left = size.left + start;
        r.right = r.left + scroller;
    } else {
        r.top = size.top + start;
        r.bottom = r.top + scroller;
    }
    return r;
}

void CScrollbar::draw(CDrawContext* context) {
    context->saveGlobalState();
    context->setDrawMode(kAliasing);
    context->setFillColor(backgroundColor);
    context->drawRect(size, kDrawFilled);
    CRect s = getScrollerRect();
    // The 2-pixel inset leaves a rim of background around the scroller.
    s.inset(2, 2);
    context->setFillColor(scrollerColor);
    context->drawRect(s, kDrawFilled);
    context->setFrameColor(frameColor);
    context->drawRect(size, kDrawStroked);
    context->restoreGlobalState();
    setDirty(false);
}

CMouseEventResult CScrollbar::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    const CRect scroller = getScrollerRect();
    if (!scroller.pointInside(where)) {
        // A press beside the scroller moves the scroller's centre there.
        const bool h = direction == kHorizontal;
        const CCoord length = h ? getWidth() : getHeight();
        const CCoord scrollerLength = h ? scroller.getWidth() : scroller.getHeight();
        // Example: a 200-pixel track with a 50-pixel scroller, pressed 150 pixels in, gives pos
        // 125 and value 125/150, about 0.83, after clamping to 0..free.
        const CCoord pos = (h ? where.x - size.left : where.y - size.top) - scrollerLength / 2;
        const CCoord free = length - scrollerLength;
        // When the scroller fills the track there is no free length to divide by, and the value
        // stays as it was.
        if (free > 0) {
            setValueNormalized(float(std::max<CCoord>(0, std::min(free, pos)) / free));
            valueChanged();
        }
    }
    // A drag starts on every left press, even after a jump, so it continues from the value the
    // jump set.
    dragging = true;
    dragStart = where;
    dragStartValue = getValueNormalized();
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!dragging) return kMouseEventNotHandled;
    const bool h = direction == kHorizontal;
    const CRect scroller = getScrollerRect();
    const CCoord free = (h ? getWidth() - scroller.getWidth() : getHeight() - scroller.getHeight());
    if (free <= 0) return kMouseEventHandled;
    const CCoord delta = h ? where.x - dragStart.x : where.y - dragStart.y;
    // The pointer's travel since the press, divided by the free track length, is added to the
    // value at the press. Example: free 150 and a 30-pixel move add 0.2.
    const float n = std::max(0.f, std::min(1.f, dragStartValue + float(delta / free)));
    // The listener is told only when the clamped value really moved.
    if (n != getValueNormalized()) {
        setValueNormalized(n);
        valueChanged();
    }
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseUp(CPoint&, const CButtonState&) {
    dragging = false;
    return kMouseEventHandled;
}

bool CScrollbar::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&) {
    if (distance == 0.f) return false;
    // Each wheel unit moves a tenth of the visible fraction; a positive distance lowers the value.
    // Example: half the content visible and distance 1 subtract 0.05.
    const float step = 0.1f * std::min(1.f, visibleFraction);
    setValueNormalized(getValueNormalized() - distance * step);
    valueChanged();
    return true;
}

// ---------------------------------------------------------------- CScrollView

CScrollView::CScrollView(const CRect& size, const CRect& cs, int32_t st, CCoord width, CBitmap* bg)
    : CViewContainer(size), containerSize(cs), style(st), scrollbarWidth(width) {
    if (bg) setBackground(bg);
    // The inner container starts as large as the whole view; recalculateSubViews then narrows it
    // for the bars.
    sc = new CViewContainer(CRect(0, 0, size.getWidth(), size.getHeight()));
    // The base class's addView is called directly because this class's addView forwards to the
    // inner container.
    CViewContainer::addView(sc);
    if (style & kHorizontalScrollbar) {
        // Bars start with an empty rectangle; recalculateSubViews places them.
        hsb = new CScrollbar(CRect(0, 0, 0, 0), this, 0, CScrollbar::kHorizontal, cs);
        CViewContainer::addView(hsb);
    }
    if (style & kVerticalScrollbar) {
        vsb = new CScrollbar(CRect(0, 0, 0, 0), this, 0, CScrollbar::kVertical, cs);
        CViewContainer::addView(vsb);
    }
    recalculateSubViews();
}

CScrollView::~CScrollView() = default;

bool CScrollView::addView(CView* view) {
    // Children live in the inner container, in content coordinates, and move with it when
    // scrolled.
    return sc->addView(view);
}
bool CScrollView::removeView(CView* view, bool withForget) {
    return sc->removeView(view, withForget);
}
bool CScrollView::removeAll(bool withForget) {
    return sc->removeAll(withForget);
}
CView* CScrollView::getView(uint32_t index) const {
    return sc->getView(index);
}
uint32_t CScrollView::getNbViews() const {
    return sc->getNbViews();
}

void CScrollView::setStyle(int32_t s) {
    style = s;
    recalculateSubViews();
}

CRect CScrollView::getVisibleContentArea() const {
    return sc->getViewSize();
}

void CScrollView::recalculateSubViews() {
    // A nested call returns at once. The flag is cleared before applyScrollbarValues runs.
    if (inRecalculate) return;
    inRecalculate = true;
    const CCoord w = getWidth(), h = getHeight();
    const bool autoHide = (style & kAutoHideScrollbars) != 0;
    int32_t active = 0;
    // Two rounds: a bar that appears narrows the other axis.
    for (int round = 0; round < 2; ++round) {
        const CCoord vw = w - ((active & kVerticalScrollbarActive) ? scrollbarWidth : 0);
        const CCoord vh = h - ((active & kHorizontalScrollbarActive) ? scrollbarWidth : 0);
        // Example: a 100x100 view, 10-pixel bars and 95x150 content with auto-hide. The first
        // round needs only the vertical bar; in the second, the width left is 90, so the
        // horizontal bar is needed too.
        if (hsb && (!autoHide || containerSize.getWidth() > vw)) active |= kHorizontalScrollbarActive;
        if (vsb && (!autoHide || containerSize.getHeight() > vh)) active |= kVerticalScrollbarActive;
    }
    activeScrollbars = active;
    const CCoord vw = w - ((active & kVerticalScrollbarActive) ? scrollbarWidth : 0);
    const CCoord vh = h - ((active & kHorizontalScrollbarActive) ? scrollbarWidth : 0);
    const CRect visible(0, 0, vw, vh);
    // The inner container is resized only when its rectangle really changes.
    if (sc->getViewSize() != visible) {
        sc->setViewSize(visible, false);
        sc->setMouseableArea(visible);
    }
    if (hsb) {
        // Each bar is laid out even when hidden. The horizontal bar spans only the visible width,
        // leaving the corner under the vertical bar free.
        hsb->setViewSize(CRect(0, h - scrollbarWidth, vw, h), false);
        hsb->setMouseableArea(hsb->getViewSize());
        hsb->setVisible((active & kHorizontalScrollbarActive) != 0);
        hsb->setScrollSize(containerSize);
        // Content of zero width counts as fully visible, avoiding a division by zero.
        hsb->setVisibleFraction(containerSize.getWidth() > 0 ? float(vw / containerSize.getWidth()) : 1.f);
    }
    if (vsb) {
        vsb->setViewSize(CRect(w - scrollbarWidth, 0, w, vh), false);
        vsb->setMouseableArea(vsb->getViewSize());
        vsb->setVisible((active & kVerticalScrollbarActive) != 0);
        vsb->setScrollSize(containerSize);
        vsb->setVisibleFraction(containerSize.getHeight() > 0 ? float(vh / containerSize.getHeight()) : 1.f);
    }
    inRecalculate = false;
    applyScrollbarValues();
    invalid();
}

void CScrollView::applyScrollbarValues() {
    const CRect visible = sc->getViewSize();
    CPoint offset;
    const CCoord overW = containerSize.getWidth() - visible.getWidth();
    const CCoord overH = containerSize.getHeight() - visible.getHeight();
    if (hsb && (activeScrollbars & kHorizontalScrollbarActive) && overW > 0)
        offset.x = std::floor(hsb->getValueNormalized() * overW + 0.5);
    if (vsb && (activeScrollbars & kVerticalScrollbarActive) && overH > 0)
        offset.y = std::floor(vsb->getValueNormalized() * overH + 0.5);
    if (offset == scrollOffset) return;
    // Children move by the old offset minus the new one, so scrolling from 0 to 150 shifts them by
    // -150.
    sc->offsetChildren(CPoint(scrollOffset.x - offset.x, scrollOffset.y - offset.y));
    scrollOffset = offset;
}

void CScrollView::setContainerSize(const CRect& cs, bool) {
    containerSize = cs;
    recalculateSubViews();
}

void CScrollView::setScrollbarWidth(CCoord width) {
    if (width == scrollbarWidth) return;
    scrollbarWidth = width;
    recalculateSubViews();
}

void CScrollView::makeRectVisible(const CRect& rect) {
    const CRect visible = sc->getViewSize();
    const CCoord overW = containerSize.getWidth() - visible.getWidth();
    const CCoord overH = containerSize.getHeight() - visible.getHeight();
    CPoint offset = scrollOffset;
    if (rect.left < offset.x) offset.x = rect.left;
    // The offset moves only as far as needed. Example: visible width 100, offset 0 and a rect from
    // 150 to 180 give offset 80. A rect wider than the view ends up aligned by its right edge,
    // since that check comes last.
    if (rect.right > offset.x + visible.getWidth()) offset.x = rect.right - visible.getWidth();
    if (rect.top < offset.y) offset.y = rect.top;
    if (rect.bottom > offset.y + visible.getHeight()) offset.y = rect.bottom - visible.getHeight();
    // The wanted offset is clamped to 0..overhang and turned into a bar value. The bars' listener
    // is not called; the offset is applied directly below.
    if (hsb && overW > 0) hsb->setValueNormalized(float(std::max<CCoord>(0, std::min(overW, offset.x)) / overW));
    if (vsb && overH > 0) vsb->setValueNormalized(float(std::max<CCoord>(0, std::min(overH, offset.y)) / overH));
    applyScrollbarValues();
}

void CScrollView::resetScrollOffset() {
    if (hsb) hsb->setValue(0);
    if (vsb) vsb->setValue(0);
    applyScrollbarValues();
}

void CScrollView::setBackgroundColor(const CColor& color) {
    CViewContainer::setBackgroundColor(color);
}

void CScrollView::drawBackgroundRect(CDrawContext* context, const CRect& rect) {
    CViewContainer::drawBackgroundRect(context, rect);
}

void CScrollView::setViewSize(const CRect& rect, bool inval) {
    CViewContainer::setViewSize(rect, inval);
    recalculateSubViews();
}

bool CScrollView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState& buttons) {
    // Children get the wheel first; only a turn they leave unhandled scrolls.
    if (CViewContainer::onWheel(where, axis, distance, buttons)) return true;
    CScrollbar* bar = axis == kMouseWheelAxisX ? hsb : vsb;
    const int32_t flag = axis == kMouseWheelAxisX ? kHorizontalScrollbarActive : kVerticalScrollbarActive;
    // A missing or inactive bar leaves the wheel unhandled.
    if (!bar || !(activeScrollbars & flag)) return false;
    const CPoint p = where;
    return bar->onWheel(p, axis, distance, buttons);
}

void CScrollView::valueChanged(CControl* control) {
    // Only this view's own bars move the content; other controls reporting here are ignored.
    if (control == hsb || control == vsb) {
        applyScrollbarValues();
        invalid();
    }
}

}  // namespace VSTGUI
