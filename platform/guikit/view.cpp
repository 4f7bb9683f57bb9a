/*
 * Implements the view tree of the GUI kit: plain views, containers that own and route to their
 * children, auto-layout containers, and the frame at the root that talks to a window or to its own
 * backing bitmap. Input arrives at the frame's onWindow handlers, goes first to registered
 * observers or keyboard hooks, then to a modal view, and otherwise down the container tree by hit
 * testing, with the pressed view remembered per container so moves and releases follow it. Views
 * mark themselves dirty or invalid; the frame gathers those areas into one pending rectangle and
 * repaints it with cairo after each event or idle turn. Attachment state (parent, frame, attached
 * flag) is set top-down when the frame opens or a view is added, and cleared through removed(),
 * which also tells the frame to drop its pointers to that view.
 */
#include "vstgui/controls.h"
#include "vstgui/services.h"
#include "vstgui/view.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace VSTGUI {

// When true, setDirty(true) invalidates the view at once; when false, dirty views are only found
// later by invalidateDirtyChildren during the frame's repaint pass.
bool CView::kDirtyCallAlwaysOnMainThread = false;
int32_t CView::idleRate = 30;

// ---------------------------------------------------------------- CView

CView::CView(const CRect& r) : size(r), mouseableArea(r) {}

// Copies look and attributes but not parent, frame, attached flag or dirty state, so the copy
// starts detached; CBaseObject's copy constructor gives it a fresh count of one reference.
CView::CView(const CView& o)
    : CBaseObject(o),
      size(o.size),
      mouseableArea(o.mouseableArea),
      background(o.background),
      disabledBackground(o.disabledBackground),
      visible(o.visible),
      mouseEnabled(o.mouseEnabled),
      wantsFocusFlag(o.wantsFocusFlag),
      transparent(o.transparent),
      alpha(o.alpha),
      attributes(o.attributes) {}

CView::~CView() = default;

void CView::drawBackground(CDrawContext* context) {
    // The disabled bitmap replaces the normal one only while the mouse is disabled and such a
    // bitmap is set; otherwise the normal one, if any, is drawn.
    CBitmap* bg = (!getMouseEnabled() && disabledBackground) ? disabledBackground.get() : background.get();
    if (bg) bg->draw(context, size, CPoint(0, 0), 1.f);
}

void CView::draw(CDrawContext* context) {
    drawBackground(context);
    // Drawing clears the dirty mark, so invalidateDirtyChildren will not invalidate this view
    // again until it is dirtied anew.
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&) {
    draw(context);
}

bool CView::hitTest(const CPoint& where, const CButtonState&) {
    // Uses the mouseable area, not the view size; the two match until setMouseableArea or
    // offsetChildren sets them apart.
    return mouseableArea.pointInside(where);
}

// Takes the rectangle in the parent's coordinates; an equal rectangle changes nothing and
// invalidates nothing.
void CView::setViewSize(const CRect& rect, bool inval) {
    if (rect == size) return;
    // Invalidating both before and after the change repaints the old area the view leaves and the
    // new area it covers.
    if (inval) invalid();
    size = rect;
    // Resizing resets the mouseable area to the whole new rectangle, dropping any custom area.
    mouseableArea = rect;
    if (inval) invalid();
}

CRect CView::getVisibleViewSize() const {
    // The rectangle cut by every container above, in frame coordinates.
    CRect r = size;
    // Each step clips to the parent's own area and then moves into the parent's parent's
    // coordinates. Example: size (10,10,50,50) in a parent 30 wide at (100,0) clips to
    // (10,10,30,50) and moves to (110,10,130,50).
    for (CView* p = parentView; p; p = p->parentView) {
        r.bound(CRect(0, 0, p->getWidth(), p->getHeight()));
        r.offset(p->size.left, p->size.top);
    }
    return r;
}

void CView::setVisible(bool state) {
    if (visible == state) return;
    // The area is invalidated once on either change; when hiding this happens while the view still
    // counts as visible.
    if (!state) invalid();
    visible = state;
    if (state) invalid();
}

void CView::setAlphaValue(float a) {
    if (alpha == a) return;
    alpha = a;
    invalid();
}

void CView::setDirty(bool state) {
    dirty = state;
    // Only dirtying invalidates immediately here; clearing the mark never touches the frame.
    if (state && kDirtyCallAlwaysOnMainThread) invalid();
}

void CView::invalid() {
    // Nothing is queued while detached or without a frame, so views can change freely before the
    // frame opens.
    if (frame && attachedFlag) frame->invalidRect(translateToFrame());
}

// The rectangle is in the same coordinates as size; only its top-left corner is translated, which
// keeps width and height unchanged.
void CView::invalidRect(const CRect& rect) {
    if (!frame || !attachedFlag) return;
    CRect r = rect;
    CPoint tl = r.getTopLeft();
    localToFrame(tl);
    r.moveTo(tl);
    frame->invalidRect(r);
}

void CView::setBackground(CBitmap* bitmap) {
    background = bitmap;
    setDirty(true);
}

void CView::setDisabledBackground(CBitmap* bitmap) {
    disabledBackground = bitmap;
    setDirty(true);
}

bool CView::attached(CView* parent) {
    // A second attach is refused with false, so parent and frame are kept from the first one.
    if (attachedFlag) return false;
    parentView = parent;
    // Attaching without a parent leaves frame null; CFrame sets it back to itself after attaching
    // itself this way.
    frame = parent ? parent->getFrame() : nullptr;
    attachedFlag = true;
    return true;
}

bool CView::removed(CView*) {
    if (!attachedFlag) return false;
    // The frame is told first, while this view is still attached, so it can clear its focus,
    // pointer, modal and pressed references to it.
    if (frame) frame->onViewRemoved(this);
    parentView = nullptr;
    frame = nullptr;
    attachedFlag = false;
    return true;
}

CPoint& CView::localToFrame(CPoint& point) const {
    // Adds the origin of each ancestor in turn; frameToLocal below subtracts the same offsets, so
    // the two are inverses for an unchanged tree.
    for (CView* p = parentView; p; p = p->parentView) point.offset(p->size.left, p->size.top);
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const {
    for (CView* p = parentView; p; p = p->parentView) point.offset(-p->size.left, -p->size.top);
    return point;
}

CRect CView::translateToFrame() const {
    CRect r = size;
    for (CView* p = parentView; p; p = p->parentView) r.offset(p->size.left, p->size.top);
    return r;
}

bool CView::setAttribute(uint32_t id, uint32_t n, const void* data) {
    // The n bytes are copied, so the caller's buffer need not outlive the call; an existing entry
    // with the same id is replaced, a new id is appended, and the result is always true.
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    for (auto& a : attributes)
        if (a.first == id) {
            a.second = std::move(bytes);
            return true;
        }
    attributes.emplace_back(id, std::move(bytes));
    return true;
}

bool CView::getAttributeSize(uint32_t id, uint32_t& n) const {
    for (const auto& a : attributes)
        if (a.first == id) {
            n = uint32_t(a.second.size());
            return true;
        }
    return false;
}

bool CView::getAttribute(uint32_t id, uint32_t inSize, void* data, uint32_t& outSize) const {
    for (const auto& a : attributes)
        if (a.first == id) {
            // A buffer smaller than the stored value fails without copying anything; outSize is
            // set only on success.
            if (inSize < a.second.size()) return false;
            std::memcpy(data, a.second.data(), a.second.size());
            outSize = uint32_t(a.second.size());
            return true;
        }
    return false;
}

void CView::setTooltipText(const char* text) {
    if (!text) text = "";
    // The terminating zero is stored too, so a null or empty text becomes a one-byte attribute.
    setAttribute(kCViewTooltipAttribute, uint32_t(std::strlen(text) + 1), text);
}

// strnlen stops at the first zero but never reads past the stored bytes, so a value without a
// terminator is still bounded by its size.
std::string CView::getTooltipText() const {
    for (const auto& a : attributes)
        if (a.first == kCViewTooltipAttribute && !a.second.empty())
            return std::string(reinterpret_cast<const char*>(a.second.data()),
                               strnlen(reinterpret_cast<const char*>(a.second.data()), a.second.size()));
    return {};
}

// ---------------------------------------------------------------- CViewContainer

CViewContainer::CViewContainer(const CRect& r) : CView(r) {}

// Each child is deep-copied through newCopy; copies that come back null are skipped, and the new
// children are not attached until the copy is.
CViewContainer::CViewContainer(const CViewContainer& o) : CView(o), backgroundColor(o.backgroundColor) {
    for (CView* c : o.children)
        if (CView* copy = c->newCopy()) children.push_back(copy);
}

CViewContainer::~CViewContainer() {
    // Children are detached and released with forget, so the container gives up the reference it
    // took over for each one.
    CViewContainer::removeAll(true);
}

bool CViewContainer::addView(CView* view) {
    // Null and duplicate views are refused; a new child takes over the caller's reference rather
    // than adding one.
    if (!view || std::find(children.begin(), children.end(), view) != children.end()) return false;
    children.push_back(view);
    // Only a container that is itself attached attaches the child, so a subtree built before
    // opening is attached later in one pass.
    if (isAttached()) {
        view->attached(this);
        view->invalid();
    }
    childrenChanged();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget) {
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end()) return false;
    // Invalidating before the erase and before removed() still reaches the frame, so the area the
    // child covered gets repainted.
    view->invalid();
    children.erase(it);
    // A released child must not keep receiving the moves and release of a press begun on it.
    if (mouseDownView == view) mouseDownView = nullptr;
    if (view->isAttached()) view->removed(this);
    if (withForget) view->forget();
    childrenChanged();
    return true;
}

bool CViewContainer::removeAll(bool withForget) {
    mouseDownView = nullptr;
    // Removes from the back, one child at a time; unlike removeView it neither invalidates nor
    // calls childrenChanged.
    while (!children.empty()) {
        CView* view = children.back();
        children.pop_back();
        if (view->isAttached()) view->removed(this);
        if (withForget) view->forget();
    }
    return true;
}

CView* CViewContainer::getView(uint32_t index) const {
    return index < children.size() ? children[index] : nullptr;
}

bool CViewContainer::isChild(CView* view, bool deep) const {
    for (CView* c : children) {
        if (c == view) return true;
        if (deep)
            if (auto* cc = dynamic_cast<CViewContainer*>(c); cc && cc->isChild(view, true)) return true;
    }
    return false;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep, bool mustBeMouseEnabled) const {
    // where is in this container's parent coordinates; subtracting the origin gives the
    // coordinates the children's sizes use.
    const CPoint local(where.x - size.left, where.y - size.top);
    // Walks last to first, so the child drawn last (on top) wins; hidden children and, when asked,
    // mouse-disabled ones are passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* c = *it;
        if (!c->isVisible() || (mustBeMouseEnabled && !c->getMouseEnabled())) continue;
        if (!c->getViewSize().pointInside(local)) continue;
        // With deep set, a nested container answers with its innermost hit, and counts as the hit
        // itself only when none of its children is hit.
        if (deep)
            if (auto* cc = dynamic_cast<CViewContainer*>(c))
                if (CView* inner = cc->getViewAt(local, true, mustBeMouseEnabled)) return inner;
        return c;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color) {
    if (backgroundColor == color) return;
    backgroundColor = color;
    setDirty(true);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect) {
    // Paints the container's whole area in its own coordinates, origin at zero, independent of the
    // rectangle passed in.
    const CRect own(0, 0, getWidth(), getHeight());
    if (backgroundColor.alpha > 0) {
        context->saveGlobalState();
        context->setFillColor(backgroundColor);
        // Aliased filling keeps the edges of the colour area on whole pixels without a soft
        // border.
        context->setDrawMode(kAliasing);
        context->drawRect(own, kDrawFilled);
        context->restoreGlobalState();
    }
    CBitmap* bg = (!getMouseEnabled() && disabledBackground) ? disabledBackground.get() : background.get();
    if (bg) bg->draw(context, own, CPoint(0, 0), 1.f);
}

void CViewContainer::draw(CDrawContext* context) {
    drawRect(context, size);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
    // updateRect and size are both in parent coordinates; an update that misses this container
    // draws nothing.
    CRect area = size;
    area.bound(updateRect);
    if (area.isEmpty()) return;
    context->saveGlobalState();
    context->setClipRect(area);
    // From here drawing is in the container's own coordinates, which is what children's sizes use;
    // the transform ends when it leaves scope.
    CDrawContext::Transform transform(*context, CGraphicsTransform().translate(size.left, size.top));
    CRect local = area;
    local.offset(-size.left, -size.top);
    drawBackgroundRect(context, local);
    const float alpha = context->getGlobalAlpha();
    // A child may remove views while drawing; draw from a held snapshot.
    std::vector<SharedPointer<CView>> snapshot(children.begin(), children.end());
    for (const auto& child : snapshot) {
        // While attached, a child that was moved to another parent during this pass is skipped
        // although the snapshot still holds it.
        if (!child->isVisible() || (isAttached() && child->getParentView() != this)) continue;
        CRect childArea = child->getViewSize();
        childArea.bound(local);
        if (childArea.isEmpty()) continue;
        context->saveGlobalState();
        context->setClipRect(childArea);
        // Alpha multiplies down the tree: a child at 0.5 inside a pass running at 0.5 draws at
        // 0.25.
        context->setGlobalAlpha(alpha * child->getAlphaValue());
        child->drawRect(context, childArea);
        context->restoreGlobalState();
        // Set directly after the child drew, so a child that draws without clearing its own mark
        // is not repainted again.
        child->dirty = false;
    }
    context->restoreGlobalState();
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons) {
    const CPoint local(where.x - size.left, where.y - size.top);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        // Uses each child's hitTest, not its size, and picks the topmost child that accepts; the
        // first such child gets the press even if it does not handle it.
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons)) continue;
        // The reference keeps the child alive if its handler removes it from this container.
        SharedPointer<CView> keep(child);
        // Only leaf views take the press for focus purposes; a nested container passes it down and
        // its leaf reports it.
        if (frame && !dynamic_cast<CViewContainer*>(child)) frame->onPressTaken(child);
        CPoint p = local;
        const CMouseEventResult result = child->onMouseDown(p, buttons);
        // The child is remembered for moves and release only when it handled the press and is
        // still a child afterwards.
        if (result == kMouseEventHandled && child->getParentView() == this) mouseDownView = child;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!mouseDownView) return kMouseEventNotHandled;
    SharedPointer<CView> keep(mouseDownView);
    CPoint p(where.x - size.left, where.y - size.top);
    const CMouseEventResult result = mouseDownView->onMouseMoved(p, buttons);
    // A child that wants no more moves stops receiving them, but only if the handler did not
    // already replace or clear mouseDownView.
    if (result == kMouseMoveEventHandledButDontNeedMoreEvents || result == kMouseEventNotHandled)
        if (mouseDownView == keep.get()) mouseDownView = nullptr;
    return result;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons) {
    if (!mouseDownView) return kMouseEventNotHandled;
    SharedPointer<CView> keep(mouseDownView);
    // Cleared before the call, so the release is delivered once even if the handler starts a new
    // press.
    mouseDownView = nullptr;
    CPoint p(where.x - size.left, where.y - size.top);
    return keep->onMouseUp(p, buttons);
}

CMouseEventResult CViewContainer::onMouseCancel() {
    if (!mouseDownView) return kMouseEventNotHandled;
    SharedPointer<CView> keep(mouseDownView);
    mouseDownView = nullptr;
    return keep->onMouseCancel();
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons) {
    const CPoint local(where.x - size.left, where.y - size.top);
    // Like a press, the wheel goes to the topmost visible, mouse-enabled child that accepts the
    // hit test, and nowhere else.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons)) continue;
        SharedPointer<CView> keep(child);
        return child->onWheel(local, axis, distance, buttons);
    }
    return false;
}

void CViewContainer::setViewSize(const CRect& rect, bool inval) {
    CView::setViewSize(rect, inval);
}

bool CViewContainer::attached(CView* parent) {
    if (!CView::attached(parent)) return false;
    // A snapshot with held references, so children added or removed by an attach callback do not
    // disturb the loop.
    std::vector<SharedPointer<CView>> snapshot(children.begin(), children.end());
    for (const auto& c : snapshot) c->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent) {
    if (!isAttached()) return false;
    // Children are detached before the container itself, so each child reaches the frame's
    // onViewRemoved while the frame is still known.
    mouseDownView = nullptr;
    for (CView* c : children) c->removed(this);
    return CView::removed(parent);
}

void CViewContainer::invalidateDirtyChildren() {
    for (CView* c : children) {
        if (!c->isVisible()) continue;
        if (auto* cc = dynamic_cast<CViewContainer*>(c)) {
            // Containers are searched even when not dirty themselves, since a dirty child can sit
            // under a clean container.
            if (cc->isDirty()) cc->invalid();
            cc->invalidateDirtyChildren();
        } else if (c->isDirty()) {
            c->invalid();
        }
    }
}

void CViewContainer::offsetChildren(const CPoint& delta) {
    for (CView* c : children) {
        CRect r = c->getViewSize();
        CRect m = c->getMouseableArea();
        r.offset(delta);
        m.offset(delta);
        // Children move without invalidating one by one; the single invalid() below repaints the
        // container's area once.
        c->setViewSize(r, false);
        c->setMouseableArea(m);
    }
    invalid();
}

// ---------------------------------------------------------------- auto layout

bool CAutoLayoutContainerView::attached(CView* parent) {
    // Layout runs only after a successful attach, when children are attached too.
    if (!CViewContainer::attached(parent)) return false;
    layoutViews();
    return true;
}

void CAutoLayoutContainerView::setViewSize(const CRect& rect, bool inval) {
    CViewContainer::setViewSize(rect, inval);
    // Layout follows a resize or a change of children only while attached; a detached container
    // lays out when it is attached.
    if (isAttached()) layoutViews();
}

void CAutoLayoutContainerView::childrenChanged() {
    if (isAttached()) layoutViews();
}

// ---------------------------------------------------------------- CFrame

CFrame::CFrame(const CRect& r, VSTGUIEditorInterface*) : CViewContainer(r) {
    // The frame is its own frame; every view attached below it gets this pointer through getFrame.
    frame = this;
}

CFrame::~CFrame() {
    // The tooltip timer goes first so its callback cannot run on a frame being torn down.
    tooltipTimer = nullptr;
    setModalView(nullptr);
    CViewContainer::removeAll(true);
    if (window) window->setEventSink(nullptr);
}

bool CFrame::open(void* parent, PlatformType, IPlatformFrameConfig*) {
    if (openFlag) return false;
    // Without a parent the frame opens on its own backing bitmap; a window made here is owned and
    // freed by the frame.
    if (!parent) return openCommon(nullptr);
    std::unique_ptr<IFrameWindow> w(createFrameWindow(parent));
    if (!w) return false;
    ownedWindow = std::move(w);
    return openCommon(ownedWindow.get());
}

bool CFrame::openWithWindow(IFrameWindow* w) {
    if (openFlag || !w) return false;
    return openCommon(w);
}

bool CFrame::openCommon(IFrameWindow* w) {
    openFlag = true;
    window = w;
    // CView::attached sets frame to null for a parentless view, so it is set back to this straight
    // after.
    CView::attached(nullptr);
    frame = this;
    std::vector<SharedPointer<CView>> snapshot(children.begin(), children.end());
    for (const auto& c : snapshot) c->attached(this);
    if (window) {
        window->setEventSink(this);
    } else {
        // The own backing is sized in device pixels: a 100-point width at zoom 1.5 gives 150
        // pixels, fractions rounded up.
        ownBacking = owned(new CBitmap(std::ceil(getWidth() * zoom), std::ceil(getHeight() * zoom)));
    }
    // The whole frame is queued so the first update paints everything.
    invalid();
    return true;
}

void CFrame::close() {
    if (!openFlag) return;
    tooltipTimer = nullptr;
    // The drawn menu holds its option menu: it goes first.
    setModalView(nullptr);
    CViewContainer::removeAll(true);
    if (window) window->setEventSink(nullptr);
    window = nullptr;
    ownedWindow.reset();
    openFlag = false;
    // Drops one reference; if it was the last the frame is deleted, so nothing may use the frame
    // after close returns.
    forget();
}

void CFrame::setZoom(double z) {
    // Zero, negative and unchanged zoom values are ignored; a window-backed frame keeps no bitmap
    // of its own to rebuild.
    if (z <= 0 || z == zoom) return;
    zoom = z;
    if (ownBacking) ownBacking = owned(new CBitmap(std::ceil(getWidth() * zoom), std::ceil(getHeight() * zoom)));
    invalid();
}

void CFrame::enableTooltips(bool state, uint32_t delayMs) {
    // A zero delay still enables tooltips as one millisecond, because zero in tooltipDelay means
    // disabled.
    tooltipDelay = state ? std::max<uint32_t>(1, delayMs) : 0;
    if (!state) {
        hideTooltip();
        tooltipTimer = nullptr;
        return;
    }
    // The timer is made once and runs checkTooltip; turning tooltips off destroys it.
    if (!tooltipTimer) tooltipTimer = owned(new CVSTGUITimer([this](CVSTGUITimer*) { checkTooltip(); }, 50, true));
}

void CFrame::checkTooltip() {
    // As a desktop does for a window in the background: no tooltip while
    // another window (a dialog) has the keyboard, and the pointer's rest
    // counts only from when this one has it again.
    if (window && !window->isKeyWindow()) {
        hideTooltip();
        pointerRestSince = CVSTGUITimer::now();
        return;
    }
    // Shows a tooltip only when enabled, over a view, with none already shown, and after the
    // pointer has rested for the delay.
    if (!tooltipDelay || !pointerView || !shownTooltip.empty()) return;
    if (CVSTGUITimer::now() - pointerRestSince < tooltipDelay) return;
    const std::string text = pointerView->getTooltipText();
    if (text.empty()) return;
    shownTooltip = text;
    // The tooltip is placed where the pointer rests, not where the view is.
    tooltipPosition = pointerPosition;
    invalid();
}

void CFrame::hideTooltip() {
    if (shownTooltip.empty()) return;
    shownTooltip.clear();
    invalid();
}

namespace {
template <class T>
void removeWalked(std::vector<T*>& list, T* item, int walkDepth) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    if (walkDepth > 0)
        *it = nullptr;
    else
        list.erase(it);
}
template <class T>
void compact(std::vector<T*>& list) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}
}  // namespace

void CFrame::registerMouseObserver(IMouseObserver* o) {
    // Null and already registered observers are ignored, so each observer is called at most once
    // per walk.
    if (o && std::find(mouseObservers.begin(), mouseObservers.end(), o) == mouseObservers.end())
        mouseObservers.push_back(o);
}
void CFrame::unregisterMouseObserver(IMouseObserver* o) {
    removeWalked(mouseObservers, o, observerWalkDepth);
}
void CFrame::registerKeyboardHook(IKeyboardHook* h) {
    if (h && std::find(keyboardHooks.begin(), keyboardHooks.end(), h) == keyboardHooks.end())
        keyboardHooks.push_back(h);
}
void CFrame::unregisterKeyboardHook(IKeyboardHook* h) {
    removeWalked(keyboardHooks, h, hookWalkDepth);
}

void CFrame::setFocusView(CView* view) {
    if (view == focusView) return;
    CView* old = focusView;
    focusView = view;
    // The old view loses focus before the new one gains it.
    if (old) old->looseFocus();
    // looseFocus may itself change the focus; the new view takes focus only if it is still the
    // focus view.
    if (view && focusView == view) view->takeFocus();
}

void CFrame::onViewRemoved(CView* view) {
    if (focusView == view) focusView = nullptr;
    if (pointerView == view) pointerView = nullptr;
    if (modalView == view) modalView = nullptr;
    // Only the frame's own pressed view is cleared here; containers clear theirs in removeView,
    // removeAll and removed.
    if (mouseDownView == view) mouseDownView = nullptr;
}

void CFrame::onPressTaken(CView* view) {
    pressTaken = true;
    // A view that does not want focus clears the focus instead, so clicking such a view ends
    // editing in the focused one.
    if (focusView != view) setFocusView(view->wantsFocus() ? view : nullptr);
}

void CFrame::setModalView(CView* view) {
    if (modalView == view) return;
    if (modalView) {
        // Cleared before the old view's callbacks, so anything they trigger sees no modal view.
        CView* old = modalView;
        modalView = nullptr;
        old->invalid();
        old->removed(this);
        // The frame takes over the modal view's reference: it releases one when replaced, and adds
        // none when set.
        old->forget();
    }
    modalView = view;
    if (view) {
        view->attached(this);
        view->invalid();
    }
}

bool CFrame::walkMouseObservers(const std::function<bool(IMouseObserver*)>& visit) {
    bool stopped = false;
    // The depth counts nested walks, so only the outermost walk compacts the list; a visitor
    // returning true stops the walk.
    ++observerWalkDepth;
    for (size_t i = 0; i < mouseObservers.size() && !stopped; ++i)
        if (IMouseObserver* o = mouseObservers[i]) stopped = visit(o);
    if (--observerWalkDepth == 0) compact(mouseObservers);
    return stopped;
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons) {
    ++pressCount;
    hideTooltip();
    if (walkMouseObservers(
            [&](IMouseObserver* o) { return o->onMouseDown(this, where, buttons) == kMouseEventHandled; }))
        return kMouseEventHandled;
    if (modalView) {
        SharedPointer<CView> keep(modalView);
        CPoint p = where;
        const CMouseEventResult r = keep->onMouseDown(p, buttons);
        // The modal view receives the following moves and release only if it handled the press and
        // is still modal.
        if (r == kMouseEventHandled && modalView == keep.get()) mouseDownView = keep;
        return r;
    }
    // The flag is set by onPressTaken when a leaf view takes the press; if none does, a click on
    // empty space clears the focus.
    pressTaken = false;
    const CMouseEventResult r = CViewContainer::onMouseDown(where, buttons);
    if (!pressTaken && focusView) setFocusView(nullptr);
    return r;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons) {
    return CViewContainer::onMouseUp(where, buttons);
}

void CFrame::updatePointerView(const CPoint& where, const CButtonState& buttons) {
    CView* now = nullptr;
    if (modalView) {
        now = modalView;
    } else {
        // Only visible, mouse-enabled views count, searched down to the innermost; a modal view
        // takes the pointer wherever it is.
        now = getViewAt(where, true, true);
    }
    if (now == pointerView) return;
    SharedPointer<CView> old(pointerView);
    pointerView = now;
    hideTooltip();
    // Any change of view restarts the rest time, so each view waits the full delay before its
    // tooltip.
    pointerRestSince = CVSTGUITimer::now();
    if (old) {
        CPoint p = where;
        // Exit and enter handlers get the pointer in the coordinates of the view's parent.
        old->frameToLocal(p);
        old->onMouseExited(p, buttons);
        walkMouseObservers([&](IMouseObserver* o) {
            o->onMouseExited(old, this);
            return false;
        });
    }
    // An exit handler may move the pointer view again; the entry is sent only if it is still the
    // view chosen here.
    if (now && pointerView == now) {
        SharedPointer<CView> keep(now);
        CPoint p = where;
        now->frameToLocal(p);
        now->onMouseEntered(p, buttons);
        walkMouseObservers([&](IMouseObserver* o) {
            o->onMouseEntered(now, this);
            return false;
        });
    }
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    // Only a real movement restarts the rest time and hides the tooltip, so repeated events at one
    // position let the delay run out.
    if (where != pointerPosition) {
        pointerPosition = where;
        pointerRestSince = CVSTGUITimer::now();
        hideTooltip();
    }
    updatePointerView(where, buttons);
    if (walkMouseObservers(
            [&](IMouseObserver* o) { return o->onMouseMoved(this, where, buttons) == kMouseEventHandled; }))
        return kMouseEventHandled;
    // A modal view gets free moves; once it holds a press, moves go through the container path to
    // mouseDownView.
    if (modalView && !mouseDownView) {
        SharedPointer<CView> keep(modalView);
        CPoint p = where;
        return keep->onMouseMoved(p, buttons);
    }
    return CViewContainer::onMouseMoved(where, buttons);
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, const CButtonState& buttons) {
    // A point far outside every view makes the pointer view null, unless a modal view holds it.
    updatePointerView(CPoint(-1e9, -1e9), buttons);
    return kMouseEventHandled;
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                     const CButtonState& buttons) {
    hideTooltip();
    // A modal view blocks the wheel for every view, and the wheel is reported as not used.
    if (modalView) return false;
    return CViewContainer::onWheel(where, axis, distance, buttons);
}

bool CFrame::walkKeyboardHooks(const std::function<bool(IKeyboardHook*)>& visit) {
    bool stopped = false;
    ++hookWalkDepth;
    for (size_t i = 0; i < keyboardHooks.size() && !stopped; ++i)
        if (IKeyboardHook* h = keyboardHooks[i]) stopped = visit(h);
    if (--hookWalkDepth == 0) compact(keyboardHooks);
    return stopped;
}

int32_t CFrame::onKeyDown(VstKeyCode& key) {
    if (walkKeyboardHooks([&](IKeyboardHook* h) { return h->onKeyDown(key, this) == 1; })) return 1;
    if (modalView) {
        SharedPointer<CView> keep(modalView);
        return keep->onKeyDown(key);
    }
    // The key bubbles from the focus view up through its parents, stopping before the frame, until
    // one answers 1.
    for (CView* v = focusView; v && v != this; v = v->getParentView()) {
        SharedPointer<CView> keep(v);
        if (v->onKeyDown(key) == 1) return 1;
    }
    // Tab moves focus only when no view used it and neither Control nor Alternate is held; Shift
    // goes backwards.
    if (key.virt == VKEY_TAB && !(key.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE)) &&
        advanceNextFocusView((key.modifier & MODIFIER_SHIFT) != 0))
        return 1;
    return -1;
}

namespace {
// The views that Tab visits, in the order of the tree: only those a person
// can see and click.
void collectTabStops(CViewContainer* container, std::vector<CView*>& out) {
    // Containers are walked into but are never stops themselves; hidden or mouse-disabled
    // containers hide their whole subtree.
    for (uint32_t i = 0; i < container->getNbViews(); ++i) {
        CView* v = container->getView(i);
        if (!v || !v->isVisible() || !v->getMouseEnabled()) continue;
        if (auto* inner = dynamic_cast<CViewContainer*>(v))
            collectTabStops(inner, out);
        else if (v->wantsTabFocus())
            out.push_back(v);
    }
}
}  // namespace

bool CFrame::advanceNextFocusView(bool reverse) {
    std::vector<CView*> stops;
    collectTabStops(this, stops);
    if (stops.empty()) return false;
    const auto at = std::find(stops.begin(), stops.end(), focusView);
    size_t next;
    // Without a focused stop, forward starts at the first and reverse at the last. With three
    // stops and focus at index 2, forward gives (2+1)%3 = 0; from index 0, reverse gives (0+3-1)%3
    // = 2.
    if (at == stops.end())
        next = reverse ? stops.size() - 1 : 0;
    else {
        const size_t i = size_t(at - stops.begin());
        next = reverse ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
    }
    SharedPointer<CView> keep(stops[next]);
    // Tab in the only field leaves it and comes back: committed, all selected.
    if (keep.get() == focusView) setFocusView(nullptr);
    setFocusView(keep);
    return true;
}

int32_t CFrame::onKeyUp(VstKeyCode& key) {
    if (walkKeyboardHooks([&](IKeyboardHook* h) { return h->onKeyUp(key, this) == 1; })) return 1;
    // Unlike key presses, key releases are not given to a modal view or used for Tab.
    for (CView* v = focusView; v && v != this; v = v->getParentView()) {
        SharedPointer<CView> keep(v);
        if (v->onKeyUp(key) == 1) return 1;
    }
    return -1;
}

void CFrame::invalid() {
    // Uses the frame's own coordinates with origin at zero rather than size, which may sit
    // elsewhere.
    invalidRect(CRect(0, 0, getWidth(), getHeight()));
}

void CFrame::invalidRect(const CRect& rect) {
    CRect r = rect;
    r.bound(CRect(0, 0, getWidth(), getHeight()));
    // All requests merge into one bounding rectangle; two small areas far apart repaint everything
    // between them.
    if (!r.isEmpty()) pending.unite(r);
}

void CFrame::invalidateDirtyViews() {
    if (isDirty()) invalid();
    invalidateDirtyChildren();
    // Dirty marks are turned into invalid areas first, so the paint below covers them in the same
    // turn.
    updateWindow(false);
}

void CFrame::updateWindow(bool everything) {
    if (!openFlag) return;
    CRect region = everything ? CRect(0, 0, getWidth(), getHeight()) : pending;
    // Pending is emptied before drawing, so areas invalidated while drawing wait for the next
    // update.
    pending = CRect();
    if (region.isEmpty()) return;
    int w = 0, h = 0, stride = 0;
    uint8_t* pixels = nullptr;
    cairo_surface_t* surface = nullptr;
    if (window) {
        pixels = window->getBackingPixels(w, h, stride);
        if (!pixels) return;
        // Wraps the window's pixels without copying; the surface is destroyed below and the pixels
        // stay with the window.
        surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, stride);
    } else if (ownBacking && ownBacking->getPlatformBitmap()) {
        surface = cairo_surface_reference(ownBacking->getPlatformBitmap()->surface());
    }
    if (!surface) return;
    {
        // Whole pixels: a region edge inside a pixel would leave it half drawn.
        CRect r = region;
        // Edges snap outwards to device pixels. At zoom 1.5, a left edge of 3.5 becomes 5.25,
        // floors to 5, and returns as 3.333; a right edge of 10.1 becomes 15.15, ceils to 16, and
        // returns as 10.667.
        r.left = std::floor(r.left * zoom) / zoom;
        r.top = std::floor(r.top * zoom) / zoom;
        r.right = std::ceil(r.right * zoom) / zoom;
        r.bottom = std::ceil(r.bottom * zoom) / zoom;
        region = r;
        auto context = owned(new CDrawContext(surface, zoom));
        context->saveGlobalState();
        context->setClipRect(region);
        // The region is cleared before drawing, so areas no view paints end up transparent rather
        // than keeping old pixels.
        context->clearRect(region);
        drawRect(context, region);
        context->restoreGlobalState();
        context->endDraw();
    }
    cairo_surface_destroy(surface);
    if (window)
        window->presentBacking(CRect(region.left * zoom, region.top * zoom, region.right * zoom, region.bottom * zoom));
}

void CFrame::draw(CDrawContext* context) {
    drawRect(context, size);
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect) {
    CViewContainer::drawRect(context, updateRect);
    // The modal view and the tooltip are drawn after the tree, so they appear above every view.
    setDirty(false);
    if (modalView) {
        context->saveGlobalState();
        modalView->drawRect(context, updateRect);
        context->restoreGlobalState();
    }
    if (!shownTooltip.empty()) {
        context->saveGlobalState();
        context->setFont(kNormalFont, 11);
        const CCoord w = context->getStringWidth(shownTooltip) + 8;
        // The box is the text width plus 8 and 16 high, starting 18 below the pointer.
        CRect box(tooltipPosition.x, tooltipPosition.y + 18, tooltipPosition.x + w, tooltipPosition.y + 34);
        if (box.right > getWidth()) box.offset(getWidth() - box.right, 0);
        // A box past the bottom moves up by its height plus 22: with height 16 it moves 38 up, to
        // span from 20 to 4 above the pointer.
        if (box.bottom > getHeight()) box.offset(0, -(box.getHeight() + 22));
        context->setDrawMode(kAliasing);
        context->setFillColor(CColor(255, 255, 225, 255));
        context->setFrameColor(CColor(0, 0, 0, 255));
        context->drawRect(box, kDrawFilledAndStroked);
        context->setFontColor(kBlackCColor);
        context->drawString(shownTooltip, box, kCenterText, true);
        context->restoreGlobalState();
    }
}

SharedPointer<COffscreenContext> CFrame::createOffscreenContext(CCoord width, CCoord height, double scale) {
    return COffscreenContext::create(this, width, height, scale);
}

bool CFrame::setMouseCursor(CCursorType type) {
    cursor = type;
    // The cursor is remembered even without a window, and the result is always true.
    if (window) window->setCursor(type);
    return true;
}

void CFrame::setupGenericOptionMenu(bool use, GenericOptionMenuTheme* theme) {
    genericMenu = use;
    menuTheme = theme;
}

void CFrame::onWindowMouseDown(const CPoint& where, int32_t buttons) {
    CPoint p = fromWindow(where);
    // A handler may close the frame, and close drops a reference; holding one here keeps the frame
    // alive until the repaint below.
    SharedPointer<CFrame> keep(this);
    onMouseDown(p, buttons);
    invalidateDirtyViews();
}
void CFrame::onWindowMouseUp(const CPoint& where, int32_t buttons) {
    CPoint p = fromWindow(where);
    SharedPointer<CFrame> keep(this);
    onMouseUp(p, buttons);
    invalidateDirtyViews();
}
void CFrame::onWindowMouseMoved(const CPoint& where, int32_t buttons) {
    CPoint p = fromWindow(where);
    SharedPointer<CFrame> keep(this);
    onMouseMoved(p, buttons);
    invalidateDirtyViews();
}
void CFrame::onWindowMouseExited() {
    CPoint p;
    // Only the pointer view is updated here; no repaint follows this event.
    onMouseExited(p, 0);
}
void CFrame::onWindowWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) {
    SharedPointer<CFrame> keep(this);
    onWheel(fromWindow(where), axis, distance, buttons);
    invalidateDirtyViews();
}
void CFrame::onWindowKeyDown(const VstKeyCode& key) {
    VstKeyCode k = key;
    SharedPointer<CFrame> keep(this);
    onKeyDown(k);
    invalidateDirtyViews();
}
void CFrame::onWindowKeyUp(const VstKeyCode& key) {
    VstKeyCode k = key;
    onKeyUp(k);
}
void CFrame::onWindowExposed() {
    // An exposure repaints the whole frame, whatever is pending.
    updateWindow(true);
}
void CFrame::onWindowResignedKey() {
    // Gone from the window's pixels at once, before the dialog that took
    // the keyboard takes input.
    SharedPointer<CFrame> keep(this);
    hideTooltip();
    // The repaint happens only while open, since the frame may have been closed before this event
    // arrived.
    if (openFlag) invalidateDirtyViews();
}
void CFrame::onWindowIdle() {
    SharedPointer<CFrame> keep(this);
    // The idle turn may close the frame, so repainting is checked against openFlag afterwards.
    runIdleTurn();
    if (openFlag) invalidateDirtyViews();
}

// ---------------------------------------------------------------- rendering

SharedPointer<CBitmap> renderView(CView* view, double scale) {
    if (!view) return {};
    const CRect r = view->getViewSize();
    auto bitmap = owned(
        new CBitmap(std::max(1.0, std::ceil(r.getWidth() * scale)), std::max(1.0, std::ceil(r.getHeight() * scale))));
    auto context = owned(new CDrawContext(bitmap->getPlatformBitmap()->surface(), scale));
    {
        // Shifts the view's rectangle, given in its parent's coordinates, to the bitmap's origin;
        // the clip below uses the unshifted rectangle because it is set under this transform.
        CDrawContext::Transform t(*context, CGraphicsTransform().translate(-r.left, -r.top));
        context->saveGlobalState();
        context->setClipRect(r);
        view->drawRect(context, r);
        context->restoreGlobalState();
    }
    context->endDraw();
    // The bitmap records its scale, so it can be drawn back at the view's size in points.
    bitmap->getPlatformBitmap()->setScaleFactor(scale);
    return bitmap;
}

bool writeViewPNG(CView* view, const std::string& path, double scale) {
    auto bitmap = renderView(view, scale);
    // False both when there is no view and when the PNG cannot be written.
    return bitmap && bitmap->getPlatformBitmap()->writePNG(path);
}

}  // namespace VSTGUI
