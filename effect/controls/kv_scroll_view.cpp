/*
 * Zooms, pans and samples a single content view inside a scroll view. Zoom is kept in zoom and
 * clamped to 0.1..10 for wheel and key steps. applyZoom sizes the content from the natural rect
 * the content view reports, then resets the container size so the scrollbars and
 * applyScrollbarValues place it. A plain left drag moves the bars. While the magnifier is on, each
 * draw renders the view into an offscreen bitmap, samples a 5×5 patch there and draws its average
 * and the patch beside the point. The offscreen and the frame keyboard hook are set up on attach,
 * and the hook is removed on removal.
 */
#include "controls/kv_scroll_view.h"

#include <algorithm>
#include <cmath>

namespace kv1 {

using namespace VSTGUI;

namespace {

// Cleared from the style only while the base class resizes, then restored.
constexpr int32 hideScrollbarsWhileFitting = 0x40;

// Exact match: a left press with a modifier or another button does not count, so the event goes to
// the base class.
bool onlyLeftButton(const CButtonState& buttons) {
    return buttons.getButtonState() == kLButton;
}

// A missing scrollbar reads as position 0.
float barValue(CScrollbar* bar) {
    return bar ? bar->getValue() : 0.f;
}

}  // namespace

CKVScrollView::CKVScrollView(const CRect& size, const CRect& containerSize, int32 style, CCoord scrollbarWidth,
                             CBitmap* background)
    : CScrollView(size, containerSize, style, scrollbarWidth, background) {
    for (CColor& c : sampleColors) c = CColor(255, 255, 255, 255);
}

CKVScrollView::~CKVScrollView() = default;

CView* CKVScrollView::contentView() const {
    return getNbViews() > 0 ? getView(0) : nullptr;
}

CKVScrollViewContentView* CKVScrollView::content() const {
    return dynamic_cast<CKVScrollViewContentView*>(contentView());
}

// The offscreen matches the view's size at scale 1. Without a platform frame, or when either side
// is under one pixel, it becomes null, and sampling then stops.
void CKVScrollView::remakeOffscreen(CFrame* f, const CRect& rect) {
    IPlatformFrame* platform = f ? f->getPlatformFrame() : nullptr;
    SharedPointer<COffscreenContext> made;
    if (platform && rect.getWidth() >= 1 && rect.getHeight() >= 1)
        made = platform->createOffscreenContext(rect.getWidth(), rect.getHeight(), 1.0);
    offscreen = made;
}

void CKVScrollView::drawRect(CDrawContext* context, const CRect& updateRect) {
    const CRect& r = getViewSize();
    // The whole view rect is drawn, not just the update rect, with the origin shifted to the
    // view's top-left corner. The offscreen therefore holds the view's own area, and a sample is
    // valid anywhere in it.
    if (magnifierEnabled && offscreen) {
        offscreen->beginDraw();
        {
            CDrawContext::Transform origin(*offscreen, CGraphicsTransform().translate(-r.left, -r.top));
            CScrollView::drawRect(offscreen, r);
        }
        offscreen->endDraw();
    }
    CScrollView::drawRect(context, updateRect);

    // m is the margin the point must keep from the view's edges: 1 pixel, or the distance moved
    // since the previous position plus 1. For example, a move from (100,80) to (106,83) gives
    // (7,4).
    CPoint m(1, 1);
    if (previousMagnifierPosition.x != -1 && previousMagnifierPosition.y != -1)
        m = CPoint(std::abs(previousMagnifierPosition.x - magnifierPosition.x) + 1,
                   std::abs(previousMagnifierPosition.y - magnifierPosition.y) + 1);

    // Reset on every draw, so without an offscreen or pixel access the patch shows white.
    for (CColor& c : sampleColors) c = CColor(255, 255, 255, 255);
    if (offscreen) {
        if (auto* access = CBitmapPixelAccess::create(offscreen->getBitmap(), true)) {
            const SharedPointer<CBitmapPixelAccess> held = owned(access);
            // Offscreen pixels start at the view's top-left corner.
            const int mx = int(magnifierPosition.x - r.left), my = int(magnifierPosition.y - r.top);
            float sumRed = 0, sumGreen = 0, sumBlue = 0;
            int index = 0;
            for (int y = my - 2; y <= my + 2; ++y) {
                for (int x = mx - 2; x <= mx + 2; ++x) {
                    // Outside the image (also left of or above it) the access
                    // stays on the last pixel inside.
                    if (x >= 0 && y >= 0 && uint32_t(x) < access->getBitmapWidth() &&
                        uint32_t(y) < access->getBitmapHeight())
                        access->setPosition(uint32_t(x), uint32_t(y));
                    CColor c;
                    access->getColor(c);
                    sampleColors[index++] = c;
                    sumRed += c.red;
                    sumGreen += c.green;
                    sumBlue += c.blue;
                }
            }
            // 0.04 is 1/25, giving the mean of the 25 samples, truncated to a byte.
            const float k = 0.04f;
            pickedColor = CColor(uint8_t(sumRed * k), uint8_t(sumGreen * k), uint8_t(sumBlue * k), 255);
        }
    }

    const CPoint& p = magnifierPosition;
    // The swatch is drawn only while the point lies inside the view by at least the margin m.
    if (r.left + m.x <= p.x && p.x < r.right - m.x && r.top + m.y <= p.y && p.y < r.bottom - m.y) {
        context->saveGlobalState();
        context->setDrawMode(kAntiAliasing);
        const CCoord w = r.getWidth(), h = r.getHeight();
        // The 74×74 swatch sits 20 pixels right of and below the point, and flips to 74 pixels
        // left or above near the far edge. For example, with a width of 400 the limit is 306, so a
        // point at x 320 gets offset -74.
        const CPoint offset(p.x > (w - 20) - 74 ? -74 : 20, p.y > (h - 20) - 74 ? -74 : 20);
        const CPoint a = p + offset;
        const CPoint b = a + CPoint(74, 74);
        if (CGraphicsPath* path = context->createGraphicsPath()) {
            // Outlines a rounded rectangle with 3-pixel corners, filled with the average colour
            // and then stroked.
            path->beginSubpath(CPoint(b.x - 3, a.y));
            path->addArc(CRect(b.x - 6, a.y, b.x, a.y + 6), 270, 360, true);
            path->addArc(CRect(b.x - 6, b.y - 6, b.x, b.y), 0, 90, true);
            path->addArc(CRect(a.x, b.y - 6, a.x + 6, b.y), 90, 180, true);
            path->addArc(CRect(a.x, a.y, a.x + 6, a.y + 6), 180, 270, true);
            path->closeSubpath();
            context->setFrameColor(CColor(0, 0, 0, 255));
            context->setLineWidth(2.0);
            context->setFillColor(pickedColor);
            context->drawGraphicsPath(path, CDrawContext::kPathFilled);
            context->drawGraphicsPath(path, CDrawContext::kPathStroked);
            path->forget();
        }
        context->setDrawMode(kAliasing);
        context->setLineWidth(1.0);
        context->setFrameColor(CColor(0, 0, 0, 255));
        // Draws 5×5 cells of 12 pixels at an 11-pixel pitch, so neighbouring borders share one
        // line. They start 9 pixels in and end at 65, which leaves 9 pixels of the 74.
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 5; ++col) {
                context->setFillColor(sampleColors[row * 5 + col]);
                const CCoord x = a.x + 9 + 11 * col, y = a.y + 9 + 11 * row;
                context->drawRect(CRect(x, y, x + 12, y + 12), kDrawFilledAndStroked);
            }
        }
        context->restoreGlobalState();
    }
    setDirty(false);
}

CMouseEventResult CKVScrollView::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // The base class handles the event first. A drag starts only for a plain left press outside
    // the scrollbar strips on the right and bottom. It records the start point and the bar values,
    // then calls onMouseMoved with a zero delta.
    const CMouseEventResult result = CScrollView::onMouseDown(where, buttons);
    const CRect& r = getViewSize();
    const CCoord sw = getScrollbarWidth();
    const bool inside = r.left <= where.x && where.x < r.right - sw && r.top <= where.y && where.y < r.bottom - sw;
    if (!inside || !onlyLeftButton(buttons)) return result;
    dragStart = where;
    dragStartHorizontal = barValue(getHorizontalScrollbar());
    dragStartVertical = barValue(getVerticalScrollbar());
    return onMouseMoved(where, buttons);
}

// Pushes the value through the bar's own notification, as a drag on the bar itself would.
void CKVScrollView::moveBar(CScrollbar* bar, float v) {
    bar->setValue(v);
    bar->onVisualChange();
    bar->valueChanged();
    bar->setDirty(true);
}

CMouseEventResult CKVScrollView::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!onlyLeftButton(buttons)) return CScrollView::onMouseMoved(where, buttons);
    CView* c = contentView();
    if (!c) return kMouseEventHandled;
    // A drag moves the bar by its distance over the overflow, unclamped here. For example,
    // 1000-pixel content in a 400-pixel view gives an overflow of 600, so a 60-pixel drag right
    // from 0.5 gives 0.4.
    const CCoord dx = where.x - dragStart.x, dy = where.y - dragStart.y;
    const CCoord overW = c->getWidth() - getWidth(), overH = c->getHeight() - getHeight();
    CScrollbar* h = getHorizontalScrollbar();
    if (h && h->isVisible() && dx != 0 && overW > 0) moveBar(h, float(dragStartHorizontal - dx / overW));
    CScrollbar* v = getVerticalScrollbar();
    if (v && v->isVisible() && dy != 0 && overH > 0) moveBar(v, float(dragStartVertical - dy / overH));
    return kMouseEventHandled;
}

bool CKVScrollView::onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance,
                            const CButtonState& buttons) {
    // One wheel step multiplies or divides the zoom by 1.09, or 1.05 with shift, within 0.1..10.
    // The axis is ignored and the event is always consumed.
    const double z0 = zoom;
    const double f = (buttons.state & kShift) ? 1.05 : 1.09;
    if (distance > 0)
        zoom = std::min(10.0, z0 * f);
    else if (distance < 0)
        zoom = std::max(0.1, z0 / f);
    CView* c = contentView();
    if (!c || zoom == z0) return true;
    CScrollbar* hb = getHorizontalScrollbar();
    CScrollbar* vb = getVerticalScrollbar();
    const float hv = barValue(hb), vv = barValue(vb);
    const CRect old = c->getViewSize();
    applyZoom();
    // Each bar shifts by the mouse's distance from the old content's bar-scaled point, times k =
    // z0/zoom - 1, over the new overflow. For example, zooming 1 to 1.09 with hv 0.5, old left
    // -300, width 1000 and mouse x 300: the distance is 100, k is -0.0826 and the overflow is 690,
    // so the bar goes to about 0.512.
    const double k = z0 / zoom - 1;
    const CCoord overW = c->getWidth() - getWidth(), overH = c->getHeight() - getHeight();
    if (hb && overW > 0) moveBar(hb, float(hv - (where.x - (old.left + old.getWidth() * hv)) * k / overW));
    if (vb && overH > 0) moveBar(vb, float(vv - (where.y - (old.top + old.getHeight() * vv)) * k / overH));
    return true;
}

int32 CKVScrollView::onKeyDown(const VstKeyCode& code, CFrame*) {
    // Only control keys are used; -1 leaves a key to others and 1 consumes it.
    if (!(code.modifier & MODIFIER_CONTROL)) return -1;
    const double before = zoom;
    const double f = (code.modifier & MODIFIER_SHIFT) ? 1.01 : 1.1;
    switch (code.character) {
        case '+':
            zoom = std::min(10.0, zoom * f);
            break;
        case '-':
            zoom = std::max(0.1, zoom / f);
            break;
        case '0':
            // Ctrl+Alt+0 sets the zoom to 1 and applies it below. Ctrl+0 fits the natural rect at
            // 91% of the fitting scale.
            if (code.modifier & MODIFIER_ALTERNATE) {
                zoom = 1.0;
                break;
            }
            if (CKVScrollViewContentView* cv = content()) {
                const CRect natural = cv->getContentRect();
                const double cw = natural.getWidth(), ch = natural.getHeight();
                // Nothing to fit before the first image.
                if (cw > 0 && ch > 0) {
                    const double vw = getWidth(), vh = getHeight();
                    double s;
                    // Example: 800×600 content in a 400×300 view is wider than tall, so s = 0.5.
                    // The height 300 still fits, so the zoom becomes 0.455.
                    if (!(cw > ch)) {
                        s = vh / ch;
                        if (cw * s > vw) s = vw / cw;
                    } else {
                        s = vw / cw;
                        if (ch * s > vh) s = vh / ch;
                    }
                    zoom = s * 0.91;
                    applyZoom();
                    return 1;
                }
            }
            // The key is consumed even when there is nothing to fit.
            return 1;
        default:
            return -1;
    }
    if (zoom != before) applyZoom();
    return 1;
}

int32 CKVScrollView::onKeyUp(const VstKeyCode&, CFrame*) {
    return -1;
}

void CKVScrollView::applyZoom() {
    CKVScrollViewContentView* cv = content();
    CView* c = contentView();
    if (!cv) return;
    const CRect old = c->getViewSize();
    const CRect natural = cv->getContentRect();
    const double W = natural.getWidth() * zoom, H = natural.getHeight() * zoom;
    CScrollbar* hb = getHorizontalScrollbar();
    CScrollbar* vb = getVerticalScrollbar();
    const float hv = barValue(hb), vv = barValue(vb);
    const double viewW = getWidth(), viewH = getHeight();
    // Bar values are saved only while the old content overflowed. When the content fits and later
    // overflows again, the saved position comes back.
    if (old.getWidth() > viewW) savedHorizontalValue = hv;
    if (old.getHeight() > viewH) savedVerticalValue = vv;
    const double sx = (getActiveScrollbars() & kVerticalScrollbarActive) ? getScrollbarWidth() : 0;
    const double sy = (getActiveScrollbars() & kHorizontalScrollbarActive) ? getScrollbarWidth() : 0;
    // Content smaller than the view is centred. Larger content keeps its bar position over the old
    // overflow plus the active other bar's width.
    const double left = W < viewW ? (viewW - W) * 0.5 : -hv * (old.getWidth() - viewW + sx);
    const double top = H < viewH ? (viewH - H) * 0.5 : -vv * (old.getHeight() - viewH + sy);
    c->setViewSize(CRect(left, top, left + W, top + H), true);
    c->setMouseableArea(c->getViewSize());
    if (W > viewW && hb) hb->setValue(savedHorizontalValue);
    if (H > viewH && vb) vb->setValue(savedVerticalValue);
    // The bars follow the zoomed content's size; that places the content for
    // the bars' values.
    setContainerSize(CRect(0, 0, W, H));
    setDirty(true);
}

// Replaces the base placement for a content view: smaller content is centred, and larger content
// is offset by the bar value times the overflow past the visible area. An inactive bar counts as
// 0, and the view is resized only when the rect changes.
void CKVScrollView::applyScrollbarValues() {
    CView* c = contentView();
    if (!c || !content()) {
        CScrollView::applyScrollbarValues();
        return;
    }
    const CRect visible = getVisibleContentArea();
    const double W = c->getWidth(), H = c->getHeight();
    const double viewW = getWidth(), viewH = getHeight();
    CScrollbar* hb = getHorizontalScrollbar();
    CScrollbar* vb = getVerticalScrollbar();
    const bool hActive = hb && (getActiveScrollbars() & kHorizontalScrollbarActive);
    const bool vActive = vb && (getActiveScrollbars() & kVerticalScrollbarActive);
    const double left =
        W < viewW ? (viewW - W) * 0.5 : -(hActive ? hb->getValue() : 0.0) * std::max(0.0, W - visible.getWidth());
    const double top =
        H < viewH ? (viewH - H) * 0.5 : -(vActive ? vb->getValue() : 0.0) * std::max(0.0, H - visible.getHeight());
    const CRect placed(left, top, left + W, top + H);
    if (placed != c->getViewSize()) {
        c->setViewSize(placed, true);
        c->setMouseableArea(placed);
    }
}

void CKVScrollView::setViewSize(const CRect& rect, bool inval) {
    // The offscreen is remade before the base resize, so it has the new size when drawn.
    if (getFrame()) remakeOffscreen(getFrame(), rect);
    const int32 style = getStyle();
    setStyle(style & ~hideScrollbarsWhileFitting);
    CScrollView::setViewSize(rect, inval);
    setStyle(style);
    setContainerSize(getContainerSize(), true);
}

bool CKVScrollView::attached(CView* parent) {
    // Runs only when the parent is the frame itself, since the offscreen and the keyboard hook
    // both need it.
    if (auto* f = dynamic_cast<CFrame*>(parent)) {
        remakeOffscreen(f, getViewSize());
        f->registerKeyboardHook(this);
    }
    return CScrollView::attached(parent);
}

bool CKVScrollView::removed(CView* parent) {
    if (auto* f = dynamic_cast<CFrame*>(parent)) f->unregisterKeyboardHook(this);
    return CScrollView::removed(parent);
}

// The cursor becomes a copy cursor while the magnifier is on, and the content's flag gets the
// opposite value. Only switching on invalidates the view.
void CKVScrollView::setMagnifierEnabled(bool on) {
    if (magnifierEnabled == on) return;
    if (CFrame* f = getFrame())
        if (IPlatformFrame* platform = f->getPlatformFrame())
            platform->setMouseCursor(on ? kCursorCopy : kCursorDefault);
    if (CKVScrollViewContentView* cv = content()) cv->setContentFlag(!on);
    magnifierEnabled = on;
    if (on) invalid();
}

void CKVScrollView::setMagnifierPosition(const CPoint& p) {
    if (p != magnifierPosition) {
        previousMagnifierPosition = magnifierPosition;
        magnifierPosition = p;
        invalid();
    }
    // (-1,-1) means no position; clearing the previous position too makes the next margin 1.
    if (p == CPoint(-1, -1)) previousMagnifierPosition = CPoint(-1, -1);
}

}  // namespace kv1
