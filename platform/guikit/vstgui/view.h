// Views, containers and the frame of the GUI kit.
//
// Event routing, fixed here because the plug-in's editor relies on it:
// - A mouse press goes first to the frame's mouse observers, in the order of
//   registration; the first that answers kMouseEventHandled stops it. Then it
//   goes down the view tree: in each container the topmost (last added)
//   visible, mouse-enabled child whose mouseable area holds the point takes
//   the press, even if it ignores it; views beneath never see it. A child that
//   answers kMouseEventHandled receives the following moves and the release.
// - A press removes the keyboard focus from a focus view that does not take
//   the press; the view that takes it gets the focus when it wants focus.
// - A key goes to the frame's keyboard hooks in registration order (the first
//   that answers 1 stops it), then to the focus view and its parents. A hook
//   removed while the hooks are being walked is only marked and skipped.
//   Tab, when nobody used it, moves the focus to the next visible,
//   mouse-enabled view that wants Tab focus in the order of the view tree
//   (Shift+Tab to the previous one), wrapping around at the ends.
// - The pointer's view (the deepest visible view under it) gets
//   onMouseEntered and onMouseExited; so do the mouse observers.
#pragma once

#include "vstgui/draw.h"

#include <functional>
#include <memory>
#include <vector>

namespace VSTGUI {

class CFrame;
class CViewContainer;
class CVSTGUITimer;

// The tooltip text attribute (the characters "cvtt").
enum CViewAttributeID : uint32_t { kCViewTooltipAttribute = 0x63767474 };

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;

    // Redraw requests go through the dirty flags unless this is set.
    static bool kDirtyCallAlwaysOnMainThread;
    // Idle calls per second of the platform; the top bar's timer follows it.
    static int32_t idleRate;

    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    // Background bitmap over the view's rectangle, or the disabled one when
    // the view is not mouse-enabled and has one.
    void drawBackground(CDrawContext* context);

    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) {
        return kMouseEventNotImplemented;
    }
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) {
        return kMouseEventNotImplemented;
    }
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) {
        return kMouseEventNotImplemented;
    }
    virtual CMouseEventResult onMouseCancel() { return kMouseEventNotImplemented; }
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) {
        return kMouseEventNotImplemented;
    }
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) {
        return kMouseEventNotImplemented;
    }
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons) {
        return false;
    }
    virtual int32_t onKeyDown(VstKeyCode& key) { return -1; }
    virtual int32_t onKeyUp(VstKeyCode& key) { return -1; }
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = CButtonState());

    virtual void setViewSize(const CRect& rect, bool invalid = true);
    const CRect& getViewSize() const { return size; }
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    const CRect& getMouseableArea() const { return mouseableArea; }
    // The part of the view that its containers leave visible, in frame
    // coordinates.
    virtual CRect getVisibleViewSize() const;

    virtual void setVisible(bool state);
    bool isVisible() const { return visible && alpha > 0.f; }
    virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setWantsFocus(bool state) { wantsFocusFlag = state; }
    bool wantsFocus() const { return wantsFocusFlag; }
    virtual void setAlphaValue(float a);
    float getAlphaValue() const { return alpha; }
    virtual void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }

    virtual void setDirty(bool state = true);
    bool isDirty() const { return dirty; }
    // Asks the frame to redraw the view's rectangle.
    virtual void invalid();
    virtual void invalidRect(const CRect& rect);

    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }
    virtual void setDisabledBackground(CBitmap* bitmap);
    CBitmap* getDisabledBackground() const { return disabledBackground; }

    virtual void takeFocus() {}
    virtual void looseFocus() {}
    // True for views that Tab moves the focus to (text fields), as a
    // desktop's fields are reached by Tab while other controls are not.
    virtual bool wantsTabFocus() const { return false; }

    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return attachedFlag; }
    CView* getParentView() const { return parentView; }
    CFrame* getFrame() const { return frame; }

    // Converts a point given in this view's parent's coordinates to frame
    // coordinates and back.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;
    // The view's rectangle in frame coordinates.
    CRect translateToFrame() const;

    bool setAttribute(uint32_t id, uint32_t size, const void* data);
    bool getAttributeSize(uint32_t id, uint32_t& size) const;
    bool getAttribute(uint32_t id, uint32_t inSize, void* data, uint32_t& outSize) const;
    void setTooltipText(const char* text);
    std::string getTooltipText() const;

    virtual CView* newCopy() const { return new CView(*this); }

protected:
    friend class CViewContainer;
    friend class CFrame;
    CRect size;
    CRect mouseableArea;
    CView* parentView = nullptr;
    CFrame* frame = nullptr;
    SharedPointer<CBitmap> background;
    SharedPointer<CBitmap> disabledBackground;

private:
    bool visible = true;
    bool mouseEnabled = true;
    bool wantsFocusFlag = false;
    bool dirty = false;
    bool transparent = false;
    bool attachedFlag = false;
    float alpha = 1.f;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> attributes;
};

class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    // The container adopts the reference the caller holds (the one a new view
    // is made with) and releases it when the view is removed with forget or
    // the container is destroyed.
    virtual bool addView(CView* view);
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    virtual CView* getView(uint32_t index) const;
    virtual uint32_t getNbViews() const { return uint32_t(children.size()); }
    bool isChild(CView* view, bool deep = false) const;
    // The topmost visible child whose rectangle holds the point (in this
    // container's parent's coordinates).
    CView* getViewAt(const CPoint& where, bool deep = false, bool mustBeMouseEnabled = false) const;

    virtual void setBackgroundColor(const CColor& color);
    const CColor& getBackgroundColor() const { return backgroundColor; }
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    CView* newCopy() const override { return new CViewContainer(*this); }

    // Marks the dirty views below for redrawing.
    void invalidateDirtyChildren();
    // Moves the children's rectangles by the given amount (scrolling).
    void offsetChildren(const CPoint& delta);

protected:
    // The children themselves, whatever getView() of a subclass answers.
    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CColor backgroundColor{0, 0, 0, 0};
    // Hook for subclasses that change their children's layout.
    virtual void childrenChanged() {}
};

// A container that places its children itself: layoutViews runs when it is
// attached, resized, or its children change while it is attached.
class CAutoLayoutContainerView : public CViewContainer {
public:
    using CViewContainer::CViewContainer;
    virtual void layoutViews() {}
    bool attached(CView* parent) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

protected:
    void childrenChanged() override;
};

class IMouseObserver {
public:
    virtual ~IMouseObserver() = default;
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    virtual CMouseEventResult onMouseMoved(CFrame* frame, const CPoint& where, const CButtonState& buttons) {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult onMouseDown(CFrame* frame, const CPoint& where, const CButtonState& buttons) {
        return kMouseEventNotHandled;
    }
};

class IKeyboardHook {
public:
    virtual ~IKeyboardHook() = default;
    virtual int32_t onKeyDown(const VstKeyCode& code, CFrame* frame) = 0;
    virtual int32_t onKeyUp(const VstKeyCode& code, CFrame* frame) = 0;
};

// ---------------------------------------------------------------- windows

// What the frame gets from a native window: an ARGB32 backing image it draws
// into, a way to show a changed part of it, and a cursor. The window services
// of the plug-in provide it; the frame hands back an event sink.
class IFrameEventSink {
public:
    virtual ~IFrameEventSink() = default;
    // Points in window pixels; buttons as CButtonState bits.
    virtual void onWindowMouseDown(const CPoint& where, int32_t buttons) = 0;
    virtual void onWindowMouseUp(const CPoint& where, int32_t buttons) = 0;
    virtual void onWindowMouseMoved(const CPoint& where, int32_t buttons) = 0;
    virtual void onWindowMouseExited() = 0;
    virtual void onWindowWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) = 0;
    virtual void onWindowKeyDown(const VstKeyCode& key) = 0;
    virtual void onWindowKeyUp(const VstKeyCode& key) = 0;
    // The window's content was lost (exposed): draw everything again.
    virtual void onWindowExposed() = 0;
    // One turn of the window's event loop: timers and redraws.
    virtual void onWindowIdle() = 0;
    // Another window (a dialog) took the keyboard from this one.
    virtual void onWindowResignedKey() = 0;
};

class IFrameWindow {
public:
    virtual ~IFrameWindow() = default;
    // The backing image: 32-bit premultiplied ARGB pixels, one uint32 each.
    virtual uint8_t* getBackingPixels(int& width, int& height, int& bytesPerRow) = 0;
    // Shows the pixels of that rectangle (window pixels) on the screen.
    virtual void presentBacking(const CRect& pixels) = 0;
    virtual void setEventSink(IFrameEventSink* sink) = 0;
    virtual void setCursor(CCursorType cursor) = 0;
    // The window services' own handle of the window (parent of dialogs).
    virtual void* getNativeWindow() { return nullptr; }
    // Whether the window has the keyboard now; a window that cannot tell
    // counts as having it.
    virtual bool isKeyWindow() { return true; }
};

// The window of a native view: what the window services provide for a
// frame opened in their content view. Null when parent names no window. The
// caller owns the result.
IFrameWindow* createFrameWindow(void* parent);

struct GenericOptionMenuTheme;

// The frame's side of the platform: offscreen contexts, the mouse cursor and
// the choice of the drawn option menu.
class IPlatformFrame {
public:
    virtual ~IPlatformFrame() = default;
    virtual SharedPointer<COffscreenContext> createOffscreenContext(CCoord width, CCoord height, double scale) = 0;
    virtual bool setMouseCursor(CCursorType type) = 0;
    virtual void setupGenericOptionMenu(bool use, GenericOptionMenuTheme* theme = nullptr) = 0;
};

enum class PlatformType { kDefaultNative, kNSView, kHWND, kX11EmbedWindowID };
class IPlatformFrameConfig {
public:
    virtual ~IPlatformFrameConfig() = default;
};
class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
};

class CFrame : public CViewContainer, public IPlatformFrame, private IFrameEventSink {
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    // Opens the frame in the native view parent (the content view of a window
    // of the window services, connected through createFrameWindow), or, with
    // a null parent, as a frame that only draws offscreen. False when already
    // open or when parent names no window.
    bool open(void* parent, PlatformType type = PlatformType::kDefaultNative, IPlatformFrameConfig* config = nullptr);
    // Opens the frame in a window the caller keeps alive until close().
    bool openWithWindow(IFrameWindow* window);
    // Removes every view, leaves the window and drops the reference the frame
    // was made with (forget), so the owner's own counted reference is the
    // last one.
    void close();
    bool isOpen() const { return openFlag; }
    IPlatformFrame* getPlatformFrame() { return openFlag ? this : nullptr; }
    IFrameWindow* getWindow() const { return window; }

    void setZoom(double zoom);
    double getZoom() const { return zoom; }

    void enableTooltips(bool state, uint32_t delayMs = 1000);
    bool tooltipsEnabled() const { return tooltipDelay > 0; }
    // Text of the tooltip on show, empty when none.
    const std::string& getShownTooltip() const { return shownTooltip; }

    void registerMouseObserver(IMouseObserver* observer);
    void unregisterMouseObserver(IMouseObserver* observer);
    void registerKeyboardHook(IKeyboardHook* hook);
    void unregisterKeyboardHook(IKeyboardHook* hook);

    CView* getFocusView() const { return focusView; }
    void setFocusView(CView* view);
    // Moves the focus as Tab (or Shift+Tab with reverse) does; false when no
    // view wants Tab focus.
    bool advanceNextFocusView(bool reverse = false);
    // Called by views that are removed, so the frame forgets them.
    void onViewRemoved(CView* view);
    // Called by a container when a view that is not a container takes a press.
    void onPressTaken(CView* view);
    // Presses the frame has routed so far, counted as they arrive: a view that
    // took the focus can tell whether it came with the press it handles.
    uint64_t getPressCount() const { return pressCount; }
    // Pixels of a frame opened without a window (null otherwise).
    CBitmap* getBackingBitmap() const { return ownBacking; }

    // Event entry points, in frame coordinates (points).
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;

    void invalid() override;
    void invalidRect(const CRect& rect) override;
    // Turns the dirty flags of all views into redrawn pixels.
    void invalidateDirtyViews();
    // Draws the pending region (or everything) into the window's backing.
    void updateWindow(bool everything = false);
    const CRect& getPendingRegion() const { return pending; }
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;

    // Views that float over everything else (the drawn option menu) live
    // here; they are drawn last and take presses first.
    void setModalView(CView* view);
    CView* getModalView() const { return modalView; }

    // IPlatformFrame
    SharedPointer<COffscreenContext> createOffscreenContext(CCoord width, CCoord height, double scale) override;
    bool setMouseCursor(CCursorType type) override;
    CCursorType getMouseCursor() const { return cursor; }
    void setupGenericOptionMenu(bool use, GenericOptionMenuTheme* theme = nullptr) override;
    bool usesGenericOptionMenu() const { return genericMenu; }
    GenericOptionMenuTheme* getGenericOptionMenuTheme() const { return menuTheme; }

    // Called when the timers' clock advanced (tooltips).
    void checkTooltip();

private:
    void onWindowMouseDown(const CPoint& where, int32_t buttons) override;
    void onWindowMouseUp(const CPoint& where, int32_t buttons) override;
    void onWindowMouseMoved(const CPoint& where, int32_t buttons) override;
    void onWindowMouseExited() override;
    void onWindowWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    void onWindowKeyDown(const VstKeyCode& key) override;
    void onWindowKeyUp(const VstKeyCode& key) override;
    void onWindowExposed() override;
    void onWindowIdle() override;
    void onWindowResignedKey() override;
    CPoint fromWindow(const CPoint& p) const { return {p.x / zoom, p.y / zoom}; }
    void updatePointerView(const CPoint& where, const CButtonState& buttons);
    // Visits the observers (hooks) in order until visit answers true; entries
    // removed meanwhile are skipped and dropped after the outermost walk.
    bool walkMouseObservers(const std::function<bool(IMouseObserver*)>& visit);
    bool walkKeyboardHooks(const std::function<bool(IKeyboardHook*)>& visit);
    void hideTooltip();

    bool openCommon(IFrameWindow* window);
    bool openFlag = false;
    IFrameWindow* window = nullptr;
    std::unique_ptr<IFrameWindow> ownedWindow;
    double zoom = 1.0;
    CRect pending;
    CView* focusView = nullptr;
    CView* pointerView = nullptr;
    CView* modalView = nullptr;
    std::vector<IMouseObserver*> mouseObservers;
    std::vector<IKeyboardHook*> keyboardHooks;
    int hookWalkDepth = 0;
    int observerWalkDepth = 0;
    CCursorType cursor = kCursorDefault;
    bool genericMenu = false;
    GenericOptionMenuTheme* menuTheme = nullptr;
    uint32_t tooltipDelay = 0;
    uint64_t pointerRestSince = 0;
    CPoint pointerPosition;
    std::string shownTooltip;
    CPoint tooltipPosition;
    SharedPointer<CVSTGUITimer> tooltipTimer;
    SharedPointer<CBitmap> ownBacking;
    bool pressTaken = false;
    uint64_t pressCount = 0;
};

// Draws a view (and its children) at the given scale into a new bitmap of
// the view's size; any view can be rendered so, attached or not.
SharedPointer<CBitmap> renderView(CView* view, double scale = 1.0);
bool writeViewPNG(CView* view, const std::string& path, double scale = 1.0);

}  // namespace VSTGUI
